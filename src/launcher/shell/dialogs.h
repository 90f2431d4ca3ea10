// The launcher's modal windows as the menu logic sees them. The Qt program
// shows the real windows (shell/dialog_windows.h); tests use ScriptedDialogs,
// which records every call and answers from a script.
#pragma once
#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dravo::launcher {

class Dialogs {
 public:
  virtual ~Dialogs() = default;
  // frmMsg: two centred lines; returns when the player closes it.
  virtual void ShowMessage(const std::string& line1, const std::string& line2) = 0;
  // frmRes: the player's time and the control time as time texts.
  virtual void ShowRaceResult(const std::string& yourTime, const std::string& controlTime) = 0;
  // frmTask: true when the player pressed Start, false for Cancel.
  virtual bool ShowTask(const std::string& track, const std::string& car, const std::string& task) = 0;
  // frmInp: the holder's name for a new record, trimmed and never empty.
  virtual std::string AskRecordName() = 0;
  // frmCrearBonus: true when "Delete results" was pressed.
  virtual bool ShowBonus() = 0;
  // frmSetup, modal; it edits the launcher state and saves Kesh.ini itself.
  virtual void ShowOptions() = 0;
  // frmAbout, without waiting.
  virtual void ShowAbout() = 0;
  // A file chooser for a track file (*.dravo-track) to import; nullopt when
  // the player cancels. Without a chooser: nullopt.
  virtual std::optional<std::filesystem::path> ChooseTrackFile() { return std::nullopt; }
  // Asks the name to import a sent track under, after `question` ("There is
  // already a track called ..."), with `offered` (a free name) filled in;
  // nullopt when the player cancels (nothing is imported). Without a
  // dialog: cancelled.
  virtual std::optional<std::string> AskImportName(const std::string& question, const std::string& offered) {
    (void)question, (void)offered;
    return std::nullopt;
  }
  // What became of an import: a heading ("Track imported:") and a text that
  // may be long (why a file was refused). Without a window of its own: a
  // message.
  virtual void TellImport(const std::string& heading, const std::string& text) { ShowMessage(heading, text); }
};

// Test double: every call is logged as one line ("message: Error / Load model"),
// answers are taken from the queues (defaults when a queue is empty:
// task accepted, name "Player", bonus cancelled, no track file chosen, the
// offered import name taken).
class ScriptedDialogs final : public Dialogs {
 public:
  void ShowMessage(const std::string& a, const std::string& b) override { log.push_back("message: " + a + " / " + b); }
  void ShowRaceResult(const std::string& a, const std::string& b) override {
    log.push_back("result: " + a + " / " + b);
  }
  bool ShowTask(const std::string& t, const std::string& c, const std::string& task) override {
    log.push_back("task: " + t + " / " + c + " / " + task);
    return Take(taskAnswers, true);
  }
  std::string AskRecordName() override {
    log.push_back("name");
    return Take(names, std::string("Player"));
  }
  bool ShowBonus() override {
    log.push_back("bonus");
    return Take(bonusAnswers, false);
  }
  void ShowOptions() override { log.push_back("options"); }
  void ShowAbout() override { log.push_back("about"); }
  std::optional<std::filesystem::path> ChooseTrackFile() override {
    log.push_back("choose track file");
    return Take(trackFiles, std::optional<std::filesystem::path>());
  }
  std::optional<std::string> AskImportName(const std::string& question, const std::string& offered) override {
    log.push_back("import name: " + question + " / " + offered);
    return Take(importNames, std::optional<std::string>(offered));
  }

  std::vector<std::string> log;
  std::deque<bool> taskAnswers;
  std::deque<std::string> names;
  std::deque<bool> bonusAnswers;
  std::deque<std::optional<std::filesystem::path>> trackFiles;  // default: cancelled
  std::deque<std::optional<std::string>> importNames;           // default: the offered name taken

 private:
  template <class T>
  static T Take(std::deque<T>& q, T fallback) {
    if (q.empty()) return fallback;
    T v = q.front();
    q.pop_front();
    return v;
  }
};

}  // namespace dravo::launcher
