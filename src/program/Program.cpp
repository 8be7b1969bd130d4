#include "program/Program.h"

#include <cstdio>

#include "console/ConsoleError.h"
#include "editor/Commands.h"
#include "editor/Session.h"
#include "editor/ValuePanel.h"
#include "model/Failure.h"

namespace dv {

namespace {

constexpr int kPromptPauseMs = 200;

constexpr std::string_view kIllegalFunctionCall = "Illegal function call";

void StartUp(Session& s, const std::string& directory) {
  s.file.Open(directory);
  s.console.SetScreenSize(kColumns, kRows);
  s.console.ClearScreen();
  LoadValues(s.file, s.values);
}

void MainLoop(Session& s) {
  do {
    ShowValues(s.console, s.values);
  } while (RunMenuCommand(s) == NextStep::Continue);
}

// Report text goes where standard output goes; while the 80 by 50 screen is
// shown on that same terminal, it is written at the console cursor instead,
// each piece moved to the next row when it does not fit (`fit`) or not.
void WriteOut(Session& s, std::string_view text, bool fit = true) {
  if (!(s.host.ScreenOpen() && s.host.StdoutIsConsole())) {
    s.host.WriteStdout(text);
    return;
  }
  while (!text.empty()) {
    auto brk = text.find("\r\n");
    if (fit)
      s.console.PrintText(text.substr(0, brk));
    else
      s.console.PrintRaw(text.substr(0, brk));
    if (brk == std::string_view::npos) break;
    s.console.LineEnd();
    text.remove_prefix(brk + 2);
  }
}

// The one place every end passes: file closed, screen and break key restored.
int End(Session& s, int code) {
  s.file.Close();
  s.console.HideCursor();
  s.console.RestoreScreen();
  s.host.RestoreBreak();
  return code;
}

// Steps shared by the fatal report and the break stop: close, then the key
// prompt when a person is there to read it. The signal that stopped the
// prompt from outside (a hang-up, the terminal gone), or 0.
int CloseAndPrompt(Session& s) {
  s.file.Close();
  if (!(s.host.StdinIsConsole() && s.host.StdoutIsConsole())) return 0;
  WriteOut(s, "\r\nHit any key to return to system");
  int stoppedBy = 0;
  try {
    s.host.Pause(kPromptPauseMs);
    s.console.DiscardTypeahead();
    s.console.ReadKey();
    s.console.DiscardTypeahead();
  } catch (const HostInterrupted& stop) {
    // Nobody left to answer; end anyway.
    stoppedBy = stop.signal;
  }
  WriteOut(s, "\r\n");
  return stoppedBy;
}

char HexDigit(unsigned v) { return "0123456789ABCDEF"[v & 0xF]; }

std::string Hex4(std::uint16_t v) { return {HexDigit(v >> 12), HexDigit(v >> 8), HexDigit(v >> 4), HexDigit(v)}; }

// The fatal report, then the end with exit code 255.
int FatalEnd(Session& s, const FatalError& error) {
  const std::string report = FatalReportText(error);
  const bool onlyOnScreen = s.host.ScreenOpen() && s.host.StdoutIsConsole();
  WriteOut(s, report);
  CloseAndPrompt(s);  // the report is the outcome, however the prompt ends
  End(s, 255);
  // Leaving the 80 by 50 screen blanked the report: the line once more
  // where the terminal keeps it, so the reason for the failure stays.
  if (onlyOnScreen) s.host.WriteStdout(std::string_view(report).substr(2));
  return 255;
}

}  // namespace

std::string FatalReportText(const FatalError& error) {
  std::string text = "\r\n";
  text += error.message;
  text += " in line 0 of module ";
  text += kModuleName;
  text += " at address " + Hex4(error.address.segment) + ":" + Hex4(error.address.offset) + "\r\n";
  return text;
}

int RunProgram(Host& host, const std::string& directory) {
  Session s(host);
  try {
    host.DisableBreak();
    StartUp(s, directory);
    MainLoop(s);
    return End(s, 0);
  } catch (const FatalError& error) {
    return FatalEnd(s, error);
  } catch (const ConsoleError& error) {
    return FatalEnd(s, FatalError(kIllegalFunctionCall, CodeAddress::Of(error.file, error.line)));
  } catch (const BreakStop&) {
    s.console.DiscardTypeahead();
    WriteOut(s, "*Break*", false);  // right after the typed text, wrapping like it
    const int stoppedBy = CloseAndPrompt(s);
    return End(s, stoppedBy ? 128 + stoppedBy : 0);
  } catch (const BoxErrorEnd&) {
    // A failure must not look like success to the caller.
    return End(s, 255);
  } catch (const HostInterrupted& stop) {
    return End(s, 128 + stop.signal);
  } catch (...) {
    End(s, 255);
    throw;
  }
}

}  // namespace dv
