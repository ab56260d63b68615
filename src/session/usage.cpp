// The usage text of --help, the version line of --version, and the check for the two options.
#include "session/usage.h"

namespace kv::session {
namespace {

// Puts together the help text and answers --help and --version. UsageText joins the version text,
// this head, one line for each entry of kSwitchUsage, and the tail; HandleLongOption writes the
// result to the caller's stream and tells by its return value whether the program has been
// answered. The switch lines follow their table by themselves, but the prose in the two fixed
// blocks has to be edited by hand when an option, a report file or an exit code changes.
constexpr std::string_view kUsageHead =
    " - LAN trace statistics, station and conversation reports\n"
    "\n"
    "Usage:  k_vantel  [trace_file ...]  [event_file]  [-switches]  [--json FILE]\n"
    "                  [--html FILE]  [--out DIR]  [--interval S]\n"
    "                  [--interval-frames N]  [--no-records]\n"
    "        k_vantel  --from DOCUMENT  --html FILE\n"
    "        k_vantel  --help | --version\n"
    "\n"
    "Without arguments Korvantel opens its menu. trace_file is a LANdecoder trace\n"
    "(.ENF Ethernet, .TRF Token Ring) or a pcap / pcapng capture (Ethernet, Token\n"
    "Ring, raw IP, BSD loopback, Linux cooked), each also as a gzip file. Every\n"
    "further trace file named (.ENF .TRF .PCAP .PCAPNG .CAP .GZ, or a trace, a\n"
    "capture or a gzip file by its content) joins the same run, in the order given.\n"
    "The first other name is event_file, which receives the LAN events (default\n"
    "K_EVENTS.LOG). Switches are written -X:value or /X:value, the letter in either\n"
    "case; in batch mode a value not kept as written, or an unknown switch, is\n"
    "named on standard error (\"-T:10: not accepted; -T:1024 in force\"):\n"
    "\n";

// Comes straight after the last switch line, so it opens with the -T defaults that belong to that
// list. Several numbers repeat what other code does: 10 is kNoTraceExitCode, 1 is thrown by
// ShowEndScreen, and 130, 143 and 129 are the 128 + signal number of RunDriver for signals 2, 15
// and 1. A change there needs one here.
constexpr std::string_view kUsageTail =
    "  Without -T a run has tables of 1024 entries when it reads LANdecoder traces\n"
    "  alone, and of 1048576 entries when it reads a capture.\n"
    "\n"
    "  --json FILE  at the end of every run, FILE is written anew with one JSON\n"
    "               document of the run: trace files, all nine tables, the duplicate\n"
    "               address events with their VLAN and time and grouped into\n"
    "               conflicts, stop (also --json=FILE; - for standard output,\n"
    "               in place of the summary). Its schema is run.schema.json.\n"
    "               A relative FILE is in the current directory.\n"
    "  --html FILE  at the end of every run, FILE is written anew with one HTML page\n"
    "               of the run drawn from its document: tables, alarms, charts\n"
    "               (also --html=FILE; - for standard output).\n"
    "  --from DOCUMENT  reads no trace: the page of a saved run document goes to\n"
    "               the --html FILE.\n"
    "  --out DIR    the report files and the default event log go into the\n"
    "               folder DIR, which must exist (also --out=DIR).\n"
    "  --interval S the traffic over time of a run of captures, K_TIME.CSV, counts\n"
    "               per S seconds from the first frame's time (fractions allowed,\n"
    "               0.000001 to 1000000; default 1).\n"
    "  --interval-frames N  the same for a run of LANdecoder traces, which carry no\n"
    "               times: per N frames from frame 1 (1 to 1000000000, default\n"
    "               1000).\n"
    "  --no-records the chronological record files (K_MAC_1P.CSV K_IPX_1P.CSV\n"
    "               K_IP__1P.CSV K_IP6_1P.CSV K_BCASTS.CSV) are not written; all\n"
    "               other reports, the event file and --json are written as always.\n"
    "\n"
    "Examples:  k_vantel  tcp_ip.enf  tcp_ip.log  -H:OFF  -B:ON\n"
    "           k_vantel  *.ENF  *.pcap  -B:ON  -H:OFF  </dev/null\n"
    "           k_vantel  *.pcap  -B:ON  -H:OFF  --json run.json\n"
    "\n"
    "Reports are appended to files in the current directory, or in --out DIR: the\n"
    "event file, K_MAC_1P.CSV K_IPX_1P.CSV K_IP__1P.CSV K_IP6_1P.CSV K_BCASTS.CSV\n"
    "K_HW_DUP.CSV K_IP_DUP.CSV K_IP6DUP.CSV (per frame) and K_ARP_1T.CSV K_ND_1T.CSV\n"
    "K_MAC_1S.CSV K_MAC_2P.CSV K_IPX_1S.CSV K_IPX_2P.CSV K_IP__1S.CSV K_IP__2P.CSV\n"
    "K_IP6_1S.CSV K_IP6_2P.CSV K_SRHOPS.CSV (at the end of a run). K_SERVICE.CSV\n"
    "K_CONV.CSV (the TCP and UDP services and conversations), K_TIME.CSV (traffic\n"
    "over time) and K_PROTO.CSV (protocol mix) are plain CSV tables, written anew by\n"
    "every run.\n"
    "\n"
    "At its end a batch run prints a summary on standard output: per trace file its\n"
    "frames, warnings and ARP frames that hold no binding (malformed, probes,\n"
    "RARP), per table its entries, the duplicate IP and MAC events (sought inside\n"
    "one VLAN; only well-formed ARP requests and replies are bindings),\n"
    "whether ESC stopped it, and the folder of the reports. Errors go to standard\n"
    "error, one line each, and never wait for a key.\n"
    "\n"
    "Exit codes:  0 after --help or --version;  1 normal end;  27 ESC with -G:ON;\n"
    "10 batch run with a file that is no trace. Batch runs that write nothing:\n"
    "2 a trace file not found, no trace file named, --json or --out without a\n"
    "name, a --json name too long;  3 the folder of --json or --out not found;\n"
    "5 an output that is a trace file of the run, --json naming a trace, folder or\n"
    "report file, a folder not writable (one line \"k_vantel: NAME: ...\").\n"
    "2, 3, 4, 5, 100, 101, 103 run-time I/O error (\"Runtime error N: file: reason\"\n"
    "on standard error);  130, 143, 129 a run stopped by SIGINT, SIGTERM, SIGHUP.\n"
    "The manual is K_VANTEL.TXT.\n";

// Pads with spaces up to `width`. A text that fills or exceeds the width is not cut but still gets
// one space, so two columns cannot run together: at width 8, `ON` gets six spaces, and a text of
// eight characters gets one and takes nine.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text);
  out.append(out.size() < width ? width - out.size() : 1, ' ');
  return out;
}

}  // namespace

std::string UsageText() {
  std::string text(kVersionText);
  // The head starts with " - LAN trace statistics", so it continues the version text on the same
  // line; a line break between them would split the title.
  text += kUsageHead;
  for (const SwitchUsage& s : kSwitchUsage) {
    text += "  -";
    text += s.letter;
    text += ':';
    // With a one-character letter, the meaning starts after 3 + 1 + 1 + 8 = 13 characters and
    // "default" after 13 + 48 = 61. A longer value or meaning pushes the rest of its own line to
    // the right.
    text += Padded(s.value, 8);
    text += Padded(s.meaning, 48);
    text += "default ";
    text += s.fallback;
    text += '\n';
  }
  text += kUsageTail;
  return text;
}

// Goes from left to right and acts on the first of the two options, so `--help --version` prints
// the usage text alone. `exitCode` is written only when the result is true; otherwise the caller's
// value stays.
bool HandleLongOption(const std::vector<std::string>& args, std::ostream& out, int& exitCode) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // These are the same six names as in kValueOptions, compared here as whole arguments; a new
    // option with a value belongs in both places. `--json=FILE` matches none of them and needs no
    // skip, as its value is in the same argument.
    if (a == "--json" || a == "--out" || a == "--html" || a == "--from" || a == "--interval" ||
        a == "--interval-frames") {
      // So `--json --help` names a file and prints no help. When the option is the last argument,
      // the index runs past the end and the loop test stops the scan.
      ++i;  // its name, whatever it is
      continue;
    }
    if (a == "--help") {
      out << UsageText();
    } else if (a == "--version") {
      out << kVersionText << '\n';
    } else {
      // Trace names, switches and other options pass by here; without this, the first of them
      // would reach the lines below and end the scan with true.
      continue;
    }
    out.flush();
    // 0 is kept for these two answers; a finished run or a page drawn from a document gives 1.
    exitCode = 0;
    return true;
  }
  return false;
}

}  // namespace kv::session
