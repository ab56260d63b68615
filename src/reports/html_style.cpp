// The page's head and tail. Nothing is fetched: the policy in the head allows inline style and
// script only, so a page that tried to load anything would fail visibly.
#include "reports/html_style.h"

#include "reports/html_charts.h"

namespace kv::reports::html {
namespace {

// Chart colours are the Okabe-Ito palette, told apart with every common colour vision; the dark
// page swaps blue and sky blue so that the first series stays bright enough.
constexpr std::string_view kStyle = R"(
:root{color-scheme:light dark;--bg:#fff;--fg:#1a1a1a;--muted:#5a5a5a;--line:#d0d0d0;--head:#f2f2f2;--note:#fff3cd;--noteline:#e69f00;
--c0:#0072b2;--c1:#e69f00;--c2:#009e73;--c3:#cc79a7;--c4:#56b4e9;--c5:#d55e00;--c6:#f0e442}
@media (prefers-color-scheme:dark){:root{--bg:#121417;--fg:#e6e6e6;--muted:#a8a8a8;--line:#3b3f45;--head:#1e2227;--note:#3a2f0b;
--c0:#56b4e9;--c4:#0072b2}}
*{box-sizing:border-box}
html{-webkit-text-size-adjust:100%}
body{margin:0 auto;padding:0 16px 32px;max-width:1880px;background:var(--bg);color:var(--fg);
font:15px/1.45 system-ui,-apple-system,"Segoe UI",Roboto,"Noto Sans",sans-serif}
h1{font-size:1.5rem;margin:16px 0 8px;overflow-wrap:anywhere}
h2{font-size:1.25rem;margin:28px 0 8px;border-bottom:2px solid var(--line);padding-bottom:4px}
h3{font-size:1.05rem;margin:20px 0 6px}
nav{display:flex;flex-wrap:wrap;gap:4px 14px;margin:8px 0 0}
nav a{color:var(--c0)}
dl.facts{display:grid;grid-template-columns:repeat(auto-fill,minmax(240px,1fr));gap:4px 16px;margin:0}
dl.facts div{min-width:0}
dt{color:var(--muted);font-size:.85rem}
dd{margin:0;overflow-wrap:anywhere}
.notes{background:var(--note);border-left:4px solid var(--noteline);padding:8px 12px;margin:8px 0}
.notes ul{margin:4px 0 0;padding-left:20px}
.notes li{overflow-wrap:anywhere}
.missing,.more,figcaption{color:var(--muted);font-size:.9rem}
.scroll{overflow-x:auto;max-width:100%;margin:6px 0}
table{border-collapse:collapse;font-variant-numeric:tabular-nums;font-size:.9rem}
caption{text-align:left;font-weight:600;padding:4px 0}
th,td{padding:3px 10px;border-bottom:1px solid var(--line);text-align:left;white-space:nowrap;vertical-align:top}
th{background:var(--head);position:sticky;top:0;cursor:pointer}
th.n,td.n{text-align:right}
td.d1{padding-left:2em}td.d2{padding-left:3.5em}td.d3{padding-left:5em}td.d4{padding-left:6.5em}
th[aria-sort=ascending]::after{content:" \25B2"}th[aria-sort=descending]::after{content:" \25BC"}
input.filter{font:inherit;padding:3px 6px;margin:4px 0;max-width:100%;width:18em}
figure.chart{margin:10px 0;max-width:960px;overflow-x:auto}
figure.chart svg{display:block;width:100%;min-width:460px;height:auto}
figure.chart figcaption{margin-top:2px}
svg text{fill:var(--fg);font-size:12px}
svg text.title{font-size:14px;font-weight:600}
svg text.tick,svg text.axis{fill:var(--muted);font-size:11px}
svg text.value{font-size:11px}
svg .grid{stroke:var(--line);stroke-width:1}
svg .axisline{stroke:var(--fg);stroke-width:1}
.c0{fill:var(--c0)}.c1{fill:var(--c1)}.c2{fill:var(--c2)}.c3{fill:var(--c3)}.c4{fill:var(--c4)}.c5{fill:var(--c5)}.c6{fill:var(--c6)}
@media (max-width:600px){body{padding:0 8px 24px;font-size:14px}h1{font-size:1.25rem}}
@media print{@page{size:A4;margin:12mm}
body{max-width:none;padding:0;font-size:9pt;background:#fff;color:#000}
nav,input.filter{display:none}
.scroll,figure.chart{overflow:visible}
figure.chart svg{min-width:0}
th{position:static}
th,td{white-space:normal;padding:1px 4px}
h2,h3,caption{break-after:avoid}tr,figure{break-inside:avoid}}
)";

// Sorting on a column head (click or Enter) and a filter box per table; the page reads the same
// without them.
constexpr std::string_view kScript = R"(
(function(){
var each=function(list,f){Array.prototype.forEach.call(list,f);};
each(document.querySelectorAll('table.data'),function(t){
var body=t.tBodies[0],head=t.tHead.rows[0],box=t.parentNode;
var f=document.createElement('input');
f.type='search';f.className='filter';f.placeholder='Filter rows';
f.setAttribute('aria-label','Filter: '+(t.caption?t.caption.textContent:'rows'));
box.parentNode.insertBefore(f,box);
f.addEventListener('input',function(){var q=f.value.toLowerCase();
each(body.rows,function(r){r.hidden=q!==''&&r.textContent.toLowerCase().indexOf(q)<0;});});
each(head.cells,function(h,i){
h.tabIndex=0;
var sort=function(){
var up=h.getAttribute('aria-sort')!=='ascending',num=h.className==='n';
var key=function(r){var c=r.cells[i],s=c?c.textContent:'';return num?(parseFloat(s.replace(/,/g,''))||0):s;};
var rows=Array.prototype.slice.call(body.rows);
rows.sort(function(a,b){var x=key(a),y=key(b),o=x<y?-1:x>y?1:0;return up?o:-o;});
each(head.cells,function(o){o.removeAttribute('aria-sort');});
h.setAttribute('aria-sort',up?'ascending':'descending');
rows.forEach(function(r){body.appendChild(r);});};
h.addEventListener('click',sort);
h.addEventListener('keydown',function(e){if(e.key==='Enter'||e.key===' '){e.preventDefault();sort();}});
});});
})();
)";

}  // namespace

// Builds everything up to and including the opening body tag, by appending fixed markup, the
// escaped title and the style sheet to one string. The body and html elements are left open on
// purpose: page content is appended after this text, and PageTail closes both, so the two results
// belong in one page, head first.
std::string PageHead(std::string_view title) {
  // Order matters here. The charset stands ahead of the title so that a title with non-ASCII text
  // is decoded as UTF-8, and the policy stands ahead of the style element because a policy given
  // in a meta tag governs only what follows it. The icon is an empty data URL, which keeps
  // browsers from asking for a default favicon; img-src data: is what lets it through.
  std::string out =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "script-src 'unsafe-inline'; img-src data:\">\n"
      "<meta name=\"color-scheme\" content=\"light dark\">\n"
      "<link rel=\"icon\" href=\"data:,\">\n<title>";
  // The title is the one part of the head that varies. It goes through Escaped because markup
  // characters in it would otherwise be read as HTML: a title holding "</title>" would end the
  // element early and spill the rest into the head.
  out += Escaped(title);
  out += "</title>\n<style>";
  // Added as it stands, since browsers do not decode entities inside a style element. The sheet
  // must therefore never contain "</style". Its dark block overrides only some variables; the
  // others, such as --c1, keep their value from the first :root rule.
  out += kStyle;
  out += "</style>\n</head>\n<body>\n";
  return out;
}

// Closes what PageHead opened, so it must come last, after all tables. The script runs as soon as
// it is parsed and looks up its tables once; a table placed after it would get neither sorting nor
// a filter box.
std::string PageTail() {
  std::string out = "<footer class=\"more\">Drawn from the run document by Korvantel.</footer>\n<script>";
  // Added unescaped, because entities would break operators such as && and <; the text must never
  // contain "</script". Each table.data needs a thead row, a tbody and a wrapping element, as the
  // filter box is inserted before that wrapper. A column sorts as numbers only when its head's
  // class is exactly "n": "1,234" becomes 1234, and text that is no number counts as 0.
  out += kScript;
  out += "</script>\n</body>\n</html>\n";
  return out;
}

}  // namespace kv::reports::html
