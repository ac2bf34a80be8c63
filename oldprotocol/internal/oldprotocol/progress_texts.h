// The texts of the file download's progress view, in the three languages the driver speaks:
// simplified Chinese (GBK), traditional Chinese (Big5) and English. The library chooses once
// by the system's OEM code page (platform::OemCodePage) and keeps its choice.
#pragma once
#include <cstdint>
#include <string>

namespace qv::old {

struct ProgressTexts {
  std::string title;
  std::string confirm_caption;
  std::string warning_caption;
  std::string error_caption;
  std::string start;              // one %d: seconds
  std::string saving;             // two %d: the record and the total
  std::string check_question;
  std::string continue_question;
  std::string stop_question;
};

// 936: simplified (GBK bytes), 950: traditional (Big5 bytes), any other: English.
const ProgressTexts& ProgressTextsFor(unsigned oem_code_page);
// The set the library chose.
const ProgressTexts& LibraryProgressTexts();

// The start text with the seconds, and the saving text with the record and the total.
std::string StartText(const ProgressTexts& texts, int32_t seconds);
std::string SavingText(const ProgressTexts& texts, int32_t record, int32_t total);

}  // namespace qv::old
