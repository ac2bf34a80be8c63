// The progress view of the record download into a text file (ReadAllRecordAsFile).
//
// The driver tells the view the range and position of its bar and its status text, asks it
// whether the user asked to stop, and puts a yes/no question to the user through it. A host
// with a screen implements IOldProgress; without one the driver uses OldHeadlessProgress,
// which shows nothing, never asks to stop on its own and answers every question with the
// question's default answer (No), unless a test or a host tells it otherwise.
//
// Every call comes from the thread that called the download, inside the call. Texts are GBK.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace qv {

class IOldProgress {
 public:
  virtual void Show() = 0;
  virtual void Close() = 0;
  virtual void SetRange(int32_t low, int32_t high) = 0;
  virtual void SetPosition(int32_t position) = 0;
  virtual void SetText(const std::string& text) = 0;
  // Whether the user asked to stop since the last call (the request is consumed). This is
  // also where a view with a screen handles what waits for it.
  virtual bool StopRequested() = 0;
  // Yes (true) or No; No is the default answer.
  virtual bool AskYesNo(const std::string& caption, const std::string& question) = 0;

 protected:
  ~IOldProgress() = default;
};

// The view of a host without a screen: it keeps what it was told, so a caller (or a test) can
// read it, takes a stop request from any thread, and answers questions with a preset answer.
class OldHeadlessProgress final : public IOldProgress {
 public:
  struct Question {
    std::string caption;
    std::string text;
  };

  void Show() override;
  void Close() override;
  void SetRange(int32_t low, int32_t high) override;
  void SetPosition(int32_t position) override;
  void SetText(const std::string& text) override;
  bool StopRequested() override;
  bool AskYesNo(const std::string& caption, const std::string& question) override;

  // Any thread: the next StopRequested answers true.
  void RequestStop() { stop_.store(true); }
  // The answer to every later question (No until set).
  void SetAnswer(bool yes);

  bool shown() const;
  bool closed() const;
  int32_t low() const;
  int32_t high() const;
  int32_t position() const;
  std::vector<std::string> texts() const;  // every status text set, in order
  std::vector<Question> questions() const;

 private:
  std::atomic<bool> stop_{false};
  mutable std::mutex mu_;
  bool answer_ = false;
  bool shown_ = false;
  bool closed_ = false;
  int32_t low_ = 0;
  int32_t high_ = 0;
  int32_t position_ = 0;
  std::vector<std::string> texts_;
  std::vector<Question> questions_;
};

}  // namespace qv
