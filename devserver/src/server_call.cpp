/*
 * Converts between QString and the bytes rows exchange with the device API, as GBK or as byte
 * blocks spelled in hex or characters. No state is kept between calls. Each block writer has a
 * parser that reverses it and gives nullopt, not a partial block, for a text it cannot read.
 */
#include "server_call.h"

#include <cstdio>
#include <cstring>

#include "text/gbk_text.h"

namespace qv::devserver {

std::string ToGbk(const QString& text) { return text::ToGbk(text.toStdString()); }

QString FromGbk(std::string_view gbk) { return QString::fromStdString(text::FromGbk(gbk)); }

// A string_view must not be built from a null pointer, so null becomes an empty QString first.
QString FromGbk(const char* gbk) { return gbk == nullptr ? QString() : FromGbk(std::string_view(gbk)); }

QString HexText(std::span<const uint8_t> bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size() * 3));
  for (uint8_t b : bytes) {
    char pair[4];
    std::snprintf(pair, sizeof pair, "%.2x ", b);
    text += QLatin1String(pair);
  }
  return text;
}

std::optional<std::vector<uint8_t>> ParseHexText(const QString& text) {
  std::vector<uint8_t> bytes;
  // The first digit of an unfinished pair, or -1 between pairs. "0a1f" parses like "0a 1f "; an
  // empty text gives an empty vector, not nullopt.
  int high = -1;
  for (QChar c : text) {
    if (c == QLatin1Char(' ')) {
      if (high >= 0) return std::nullopt;  // a lone digit
      continue;
    }
    const char16_t u = c.unicode();
    int digit = -1;
    if (u >= '0' && u <= '9') digit = u - '0';
    else if (u >= 'a' && u <= 'f') digit = u - 'a' + 10;
    else if (u >= 'A' && u <= 'F') digit = u - 'A' + 10;
    if (digit < 0) return std::nullopt;
    if (high < 0) {
      high = digit;
    } else {
      bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
      high = -1;
    }
  }
  if (high >= 0) return std::nullopt;
  return bytes;
}

QString CodeText(std::span<const uint8_t> bytes) {
  QString text;
  text.reserve(static_cast<qsizetype>(bytes.size()));
  for (uint8_t b : bytes) text += QChar(static_cast<char16_t>(b));
  return text;
}

std::optional<std::vector<uint8_t>> ParseCodeText(const QString& text) {
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(text.size()));
  for (QChar c : text) {
    // Tested before the narrowing cast, which would turn U+0141 into 0x41.
    if (c.unicode() > 0xFF) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(c.unicode()));
  }
  return bytes;
}

}  // namespace qv::devserver
