// The rows of the nine help pages, as the program shows them.
#include "ui/help_pages.h"

namespace kv::ui {
namespace {

// Holds the wording, position and colour of the help text as one constant table, and gives it out
// through a single function that does no drawing. Each entry names its page, its row and column in
// the help window, and up to three parts written one after another in their own colours. The
// constants below are the foreground numbers those parts use. The layout is made by hand with
// leading blanks, so a change of wording can shift what stands to its right. The switch
// descriptions repeat defaults that the session parameters window keeps in its own table.
constexpr int kY = 14;  // headings
constexpr int kB = 9;   // body text
// Besides the labels at the left edge, this colours the two file format rows of page 1 and the
// closing hint in row 10 of page 9.
constexpr int kG = 7;   // labels
// Marks the line being explained: the file names on page 4 and the switch lines on pages 5 to 7.
// Page 3 lists its switches in kB instead, because there they are the body text.
constexpr int kW = 15;  // emphasis
constexpr int kR = 12;  // command syntax
// This is 128 + 12, the light red of kR with the blink bit added. Only the file count on page 8
// uses it.
constexpr int kBlinkingRed = 140;

// Shared by the top row of pages 2 to 7, so one edit changes all six. It follows the ten
// characters of "SYNTAX:   " from column 1, which puts its 55 characters in columns 11 to 65, in
// line with body text that begins with ten blanks.
constexpr std::string_view kSyntax = "k_vantel  {  [trace_file]  [event_file]  [-switches]  }";

constexpr HelpRow kRows[] = {
    {1, 2, 1, {{kY, "Korvantel "}, {kB, "creates reports & statistics from LAN trace files made by"}}},
    {1, 3, 1, {{kB, "          Triticom's LANdecoder (TM) protocol analysis software."}}},
    {1, 5, 1, {{kB, "          The following LANdecoder trace file formats are supported by"}}},
    {1, 6, 1, {{kB, "          Korvantel:"}}},
    {1, 8, 1, {{kG, "          LANdecoder/e ...... *.ENF"}}},
    {1, 9, 1, {{kG, "          LANdecoder/tr ..... *.TRF"}}},
    {1, 11, 1, {{kY, "Korvantel "}, {kB, "is an add-on product for LANdecoder users. Korvantel's purpose"}}},
    {1, 12, 1, {{kB, "          is NOT standard protocol analysis (this shall be done by the "}}},
    {1, 13, 1, {{kB, "          award-winning LANdecoder) but automatic error & event detection"}}},
    {1, 14, 1, {{kB, "          as well as support of spreadsheet programs for graphical visua-"}}},
    {1, 15, 1, {{kB, "          lization of certain statistics (MS-Excel, Lotus 1-2-3)."}}},
    {2, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {2, 4, 1, {{kB, "          Normally Korvantel is started just with \"k_vantel\" - without any"}}},
    {2, 5, 1, {{kB, "          file parameters or switches."}}},
    {2, 7, 1, {{kB, "          Command line parameters and switches are used for automatic batch"}}},
    {2, 8, 1, {{kB, "          file operation when the Korvantel menu option \"Parameters\" shall"}}},
    {2, 9, 1, {{kB, "          not be used."}}},
    {2, 11, 1, {{kB, "          For batch file operation switch -B:ON has to be set."}}},
    {2, 13, 1, {{kB, "          Otherwise, switches have to be set by Korvantel's \"Parameters\""}}},
    {2, 14, 1, {{kB, "          menu option (manual operation)."}}},
    {3, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {3, 4, 1, {{kG, "Switches: "}, {kB, "-D:n        n=delay in seconds                 * default:   0"}}},
    {3, 5, 1, {{kB, "          -M:n        n=25/50 monitor display lines      * default:  50"}}},
    {3, 6, 1, {{kB, "          -C:n        n=background color                 * default:   0"}}},
    {3, 7, 1, {{kB, "          -F:n        n=target frame number (0=OFF)      * default:   0"}}},
    {3, 8, 1, {{kB, "          -S:s        s=CSV separator, i.e. <;>          * default:   ;"}}},
    {3, 9, 1, {{kB, "          -H:ON/OFF   halt on alarm or messages          * default:  ON"}}},
    {3, 10, 1, {{kB, "          -X:ON/OFF   display hex dump (bytes 1-96)      * default:  ON"}}},
    {3, 11, 1, {{kB, "          -A:ON/OFF   display ARP table operations       * default: OFF"}}},
    {3, 12, 1, {{kB, "          -G:ON/OFF   display debugging information      * default: OFF"}}},
    {3, 13, 1, {{kB, "          -B:ON/OFF   batch file operation               * default: OFF"}}},
    {3, 14, 1, {{kB, "          -T:n        n=table capacity (64-4194304)      * default:1024"}}},
    {3, 15, 1, {{kG, "Samples:  "}, {kB, "k_vantel  netware1.trf  netware1.rpt  -M:25 -H:OFF -B:ON "}}},
    {3, 16, 1, {{kB, "          k_vantel  tcp_ip.enf    tcp_ip.rpt    -D:1  -G:ON  -F:2867  "}}},
    {4, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {4, 4, 1, {{kG, "Trace File  "}, {kW, "= LANdecoder trace file "}}},
    {4, 6, 1, {{kB, "          Further trace files may follow: one run reads them all, in the"}}},
    {4, 7, 1, {{kB, "          order given. The first other file name is the event file."}}},
    {4, 9, 1, {{kG, "Event File  "}, {kW, "= Korvantel message file              (default: K_EVENTS.LOG)"}}},
    {4, 11, 1, {{kB, "          Certain LAN events detected within the specified trace file(s)"}}},
    {4, 12, 1, {{kB, "          are reported in this output file. (File name can be changed.)"}}},
    {5, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {5, 4, 1, {{kG, "Switch:   "}, {kW, "-D:n        n=delay in seconds                 * default:   0"}}},
    {5, 5, 1, {{kB, "          This switch causes Korvantel to wait n seconds between two"}}},
    {5, 6, 1, {{kB, "          frames in order to give you control of Korvantel operation."}}},
    {5, 8, 1, {{kG, "Switch:   "}, {kW, "-M:n        n=25/50 monitor display lines      * default:  50"}}},
    {5, 9, 1, {{kB, "          This switch causes Korvantel to use 25 or 50 text lines for"}}},
    {5, 10, 1, {{kB, "          frame display during analysis & report operation."}}},
    {5, 12, 1, {{kG, "Switch:   "}, {kW, "-C:n        n=background color                 * default:   0"}}},
    {5, 13, 1, {{kB, "          Specifies the backgound color within the frame display window."}}},
    {5, 15, 1, {{kG, "Switch:   "}, {kW, "-F:n        n=target frame number (0=OFF)      * default:   0"}}},
    {5, 16, 1, {{kB, "          Causes Korvantel to halt at the specified frame number."}}},
    {6, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {6, 4, 1, {{kG, "Switch:   "}, {kW, "-S:s        s=CSV separator, i.e. <;>          * default:   ;"}}},
    {6, 5, 1, {{kB, "          Specifies the character that seperates the CSV columns."}}},
    {6, 7, 1, {{kG, "Switch:   "}, {kW, "-H:ON/OFF   halt on alarm or messages          * default:  ON"}}},
    {6, 8, 1, {{kB, "          Makes Korvantel halt on severe LAN events found in the given"}}},
    {6, 9, 1, {{kB, "          trace file. All those events are also saved in the report file."}}},
    {6, 11, 1, {{kG, "Switch:   "}, {kW, "-E:ON/OFF   halt on system error messages      * default: OFF"}}},
    {6, 12, 1, {{kB, "          Messages as \"memory low\" may be displayed or not."}}},
    {6, 14, 1, {{kG, "Switch:   "}, {kW, "-X:ON/OFF   display hex dump (bytes 1-96)      * default:  ON"}}},
    {6, 15, 1, {{kB, "          Each frame's first 96 bytes can be displayed in a hex dump"}}},
    {6, 16, 1, {{kB, "          window."}}},
    {7, 2, 1, {{kY, "SYNTAX:   "}, {kR, kSyntax}}},
    {7, 4, 1, {{kG, "Switch:   "}, {kW, "-A:ON/OFF   display ARP table operations       * default: OFF"}}},
    {7, 5, 1, {{kB, "          This option is mostly made for Korvantel debugging. The ARP"}}},
    {7, 6, 1, {{kB, "          table is finally saved in K_ARP_1T.CSV report file."}}},
    {7, 8, 1, {{kG, "Switch:   "}, {kW, "-G:ON/OFF   display debugging information      * default: OFF"}}},
    {7, 9, 1, {{kB, "          This option is for Korvantel debugging only."}}},
    {7, 11, 1, {{kG, "Switch:   "}, {kW, "-B:ON/OFF   batch file operation               * default: OFF"}}},
    {7, 12, 1, {{kB, "          This switch must be set for automatic Korvantel operation."}}},
    {8, 2, 1, {{kY, "Korvantel creates the following "}, {kBlinkingRed, "22"}, {kY, " report files:"}}},
    {8, 4, 1, {{kB, "  " "K_EVENTS.LOG" "   >> LAN events & errors                     " "* TXT Format"}}},
    {8, 5, 1, {{kB, "  " "K_ARP_1T.CSV" "*  >> ARP table                               " "* CSV Format"}}},
    {8, 6, 1, {{kB, "  " "K_BCASTS.CSV" "   >> MAC broadcasts          - chronological " "* CSV Format"}}},
    {8, 7, 1, {{kB, "  " "K_???_1S.CSV" "*  >> MAC/IPX/IP/IP6 stations - summary       " "* CSV Format"}}},
    {8, 8, 1, {{kB, "  " "K_???_1P.CSV" "   >> MAC/IPX/IP/IP6 pairs    - chronological " "* CSV Format"}}},
    {8, 9, 1, {{kB, "  " "K_???_2P.CSV" "*  >> MAC/IPX/IP/IP6 pairs    - summary       " "* CSV Format"}}},
    {8, 10, 1, {{kB, "  " "K_IP_DUP.CSV" "   >> duplicate IP  addresses                 " "* CSV Format"}}},
    {8, 11, 1, {{kB, "  " "K_HW_DUP.CSV" "   >> duplicate MAC addresses                 " "* CSV Format"}}},
    {8, 12, 1, {{kB, "  " "K_SRHOPS.CSV" "*  >> TRN source routing hops                 " "* CSV Format"}}},
    {8, 13, 1, {{kB, "  " "K_SERVICE.CSV" "  >> TCP/UDP services (+ K_CONV.CSV)         " "* CSV Format"}}},
    {8, 14, 1, {{kB, "  " "K_TIME.CSV  " "*  >> traffic over time       - plain table   " "* CSV Format"}}},
    {8, 15, 1, {{kB, "  " "K_PROTO.CSV " "*  >> protocol mix            - plain table   " "* CSV Format"}}},
    {8, 16, 1, {{kB, "  Files marked by \"*\" span over multiple input trace files."}}},
    {9, 6, 18, {{kY, "Press ENTER or ESC to exit Korvantel help"}}},
    {9, 10, 16, {{kG, "Refer to K_VANTEL.TXT for further information."}}},
};

}  // namespace

// The span refers to the constant table itself, so nothing is copied and it stays valid for the
// whole program. Its length comes from the array, and a row added above is included without a
// count to maintain. The rows of all pages come back together, so a caller has to choose by
// HelpRow::page. A tenth page would also need kHelpPageCount raised, as that number is not derived
// from the table.
std::span<const HelpRow> HelpPageRows() { return kRows; }

}  // namespace kv::ui
