#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
# Idempotent: runs apt-get update only when something must be installed.
set -euo pipefail

packages=(
  cmake ninja-build g++ clang libclang-rt-14-dev lld
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  pkg-config iproute2
  # The GB/Big5 character tables, generated at build time from OpenCC's dictionaries.
  libopencc-dev
  # The device API's card-format XML document.
  libpugixml-dev
  # The control library: Qt 6 widgets (Sql and Test come with the base package), the SQLite
  # driver, a CJK font and a font with Arial's metrics for the controls' texts.
  qt6-base-dev libqt6sql6-sqlite fonts-wqy-zenhei fonts-liberation2
  # Qt's own texts (dialog buttons, file dialogs) in Chinese.
  qt6-translations-l10n
  # Values kept protected at rest (the name-list manager's personal passwords).
  libsodium-dev
  # The managers' imports: .xls workbooks, and SQL Server through ODBC (unixODBC, Qt's ODBC
  # driver, FreeTDS); the SQLite ODBC driver stands in for a server in the tests.
  libfreexl-dev unixodbc-dev libqt6sql6-odbc tdsodbc libsqliteodbc
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -q
  "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
