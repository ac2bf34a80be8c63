// The checks the setup tool's dialogs run on typed values before they close with OK, and the
// readings of typed numbers with their defaults. Pure functions on the typed texts.
#pragma once
#include <QString>
#include <optional>

namespace qv::setuptool {

// A clock id typed as hexadecimal digits (surrounding blanks ignored): 0..FFFF, else nullopt.
std::optional<int> ParseClockIdHex(const QString& text);
// A whole decimal number of 1..65535 (surrounding blanks ignored), else nullopt.
std::optional<int> ParsePort(const QString& text);
// A whole decimal number (surrounding blanks ignored, optional sign), else `fallback`.
int NumberOr(const QString& text, int fallback);

// Dotted address: exactly four parts separated by ".", each a whole number 0..255.
bool IsDottedAddress(const QString& text);
// MAC address: exactly six pairs of hexadecimal digits separated by "-", either case.
bool IsMacText(const QString& text);

// A MAC as the device API hands it out (pairs separated by blanks) with "-" in place of the
// blanks.
QString MacWithDashes(const QString& mac);

}  // namespace qv::setuptool
