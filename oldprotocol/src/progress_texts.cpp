// The progress view's texts and the headless view.
#include "oldprotocol/progress_texts.h"

#include <charconv>
#include <initializer_list>

#include "oldprotocol/old_progress.h"
#include "platform/codepage.h"

namespace qv::old {
namespace {

// Sources are UTF-8; the texts leave the library in the code page of their language.
ProgressTexts Encoded(unsigned code_page, std::initializer_list<const char*> utf8) {
  // One place for each field of ProgressTexts, in field order. The index is not checked, so a list
  // may hold nine texts at most; a shorter one leaves the remaining fields empty.
  std::string t[9];
  size_t i = 0;
  for (const char* text : utf8) t[i++] = platform::WideToMultiByte(code_page, platform::Utf8ToWide(text));
  return {t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8]};
}

const ProgressTexts& Simplified() {
  // Converted on the first call and then kept, so the returned reference stays valid. The
  // initialisation of a local static is thread-safe.
  static const ProgressTexts texts = Encoded(
      platform::kCodePageGbk,
      {"提示", "请确认", "警告", "错误", "正在读取第一批数据,大约需 %d 秒.", "正在保存第 %d/%d 条记录...",
       "记录校验错误, 是否保存? ", "是否继续接收? ", "您确实要中止数据接收吗?"});
  return texts;
}

const ProgressTexts& Traditional() {
  static const ProgressTexts texts = Encoded(
      platform::kCodePageBig5,
      {"提示", "請確認", "警告", "錯誤", "正在讀取第一批數據,大約需 %d 秒.", "正在保存第 %d/%d 條記錄...",
       "記錄校驗錯誤, 是否保存? ", "是否繼續接收? ", "您確實要中止數據接收嗎?"});
  return texts;
}

const ProgressTexts& English() {
  static const ProgressTexts texts{"Information",
                                   "Confirm",
                                   "Warning",
                                   "Error",
                                   "Reading the first data, about %d seconds.",
                                   "Saving %d/%d records...",
                                   "The record's verified is incorrect,save it?",
                                   "Do you want continue receiving data?",
                                   "Do you want to stop receiving the data?"};
  return texts;
}

// Each "%d" of the pattern by the next number, in order; numbers are written without locale.
std::string WithNumbers(const std::string& pattern, std::initializer_list<int32_t> numbers) {
  // With 3 and 10, "%d/%d" becomes "3/10". A "%d" without a number left stays as text, and surplus
  // numbers are ignored. Scanning by bytes cannot split a character: the second byte of a GBK or
  // Big5 character is 0x40 or higher, and '%' is 0x25.
  std::string out;
  auto next = numbers.begin();
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 'd' && next != numbers.end()) {
      char digits[16];
      // to_chars writes no terminator, so the append ends at the returned pointer. Sixteen places
      // suffice for the longest value, "-2147483648".
      out.append(digits, std::to_chars(digits, digits + sizeof digits, *next++).ptr);
      // Steps over the 'd'; the loop's own increment steps over the '%'.
      ++i;
      continue;
    }
    out.push_back(pattern[i]);
  }
  return out;
}

}  // namespace

const ProgressTexts& ProgressTextsFor(unsigned oem_code_page) {
  switch (oem_code_page) {
    case platform::kCodePageGbk: return Simplified();
    case platform::kCodePageBig5: return Traditional();
    // Any other code page gets the English texts, which are plain ASCII and need no conversion.
    default: return English();
  }
}

// Chosen once, on first use, and kept for the life of the library.
const ProgressTexts& LibraryProgressTexts() {
  static const ProgressTexts& texts = ProgressTextsFor(platform::OemCodePage());
  return texts;
}

std::string StartText(const ProgressTexts& texts, int32_t seconds) { return WithNumbers(texts.start, {seconds}); }

std::string SavingText(const ProgressTexts& texts, int32_t record, int32_t total) {
  // Numbers are filled in by position, so a pattern in a new language has to name the record
  // before the total.
  return WithNumbers(texts.saving, {record, total});
}

}  // namespace qv::old

namespace qv {

// Nothing is drawn: the calls only store what they were given, under mu_, for the getters below to
// report.
void OldHeadlessProgress::Show() {
  std::lock_guard lock(mu_);
  shown_ = true;
}

void OldHeadlessProgress::Close() {
  std::lock_guard lock(mu_);
  closed_ = true;
}

void OldHeadlessProgress::SetRange(int32_t low, int32_t high) {
  std::lock_guard lock(mu_);
  low_ = low;
  high_ = high;
}

void OldHeadlessProgress::SetPosition(int32_t position) {
  std::lock_guard lock(mu_);
  position_ = position;
}

void OldHeadlessProgress::SetText(const std::string& text) {
  std::lock_guard lock(mu_);
  // Appended, not replaced, so texts() returns the whole sequence in call order.
  texts_.push_back(text);
}

// Reads and clears the request in one step, so a single request is reported to one caller once. It
// does not take mu_.
bool OldHeadlessProgress::StopRequested() { return stop_.exchange(false); }

bool OldHeadlessProgress::AskYesNo(const std::string& caption, const std::string& question) {
  std::lock_guard lock(mu_);
  questions_.push_back({caption, question});
  // Does not wait for anybody: the question is stored and the answer set beforehand is returned at
  // once.
  return answer_;
}

void OldHeadlessProgress::SetAnswer(bool yes) {
  std::lock_guard lock(mu_);
  answer_ = yes;
}

bool OldHeadlessProgress::shown() const {
  std::lock_guard lock(mu_);
  return shown_;
}

bool OldHeadlessProgress::closed() const {
  std::lock_guard lock(mu_);
  return closed_;
}

int32_t OldHeadlessProgress::low() const {
  std::lock_guard lock(mu_);
  return low_;
}

int32_t OldHeadlessProgress::high() const {
  std::lock_guard lock(mu_);
  return high_;
}

int32_t OldHeadlessProgress::position() const {
  std::lock_guard lock(mu_);
  return position_;
}

std::vector<std::string> OldHeadlessProgress::texts() const {
  std::lock_guard lock(mu_);
  // Returns a copy made under the lock, so the caller can go through it while further texts
  // arrive.
  return texts_;
}

std::vector<OldHeadlessProgress::Question> OldHeadlessProgress::questions() const {
  std::lock_guard lock(mu_);
  return questions_;
}

}  // namespace qv
