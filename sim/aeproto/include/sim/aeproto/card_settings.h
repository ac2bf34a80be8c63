// The simulated device's card settings and CPU card security (group 0x06). Tables are kept in
// their wire form so tests can plant entries a well-behaved device would not send.
#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "common/bytes.h"

namespace qv::sim::ae {

class Device;

struct CardSettingStore {
  uint8_t block_param[3] = {0, 0, 0};
  std::map<uint8_t, Bytes> raw_entries;  // 0x0602 / 0x0682, 16 bytes by index
  uint8_t setting_0641 = 0;
  uint32_t value_0641 = 0;
  Bytes ic_card_password;                // the 13 bytes last written
  uint8_t ic_card_status = 0;            // status byte the password write answers
  uint8_t ic_card_control = 0;
  std::array<Bytes, 8> aid_entries;      // each: L, then L bytes (empty: the entry is absent)
  uint8_t check_card[4] = {0, 0, 0, 0};
  std::map<uint8_t, Bytes> m1_entries;   // by index: length byte, then what follows it
  uint8_t get_value_mode[4] = {0, 0, 0, 0};
};

struct CpuCardStore {
  uint8_t transaction_file = 0;
  uint16_t transaction_value = 0;
  Bytes transaction_data;
  // The card-key text this device expects (taken from the settings when the family is
  // installed); 0x06C4 keys are kept unscrambled with it, by selector.
  std::string card_key_text;
  std::map<uint8_t, Bytes> card_keys;
  Bytes key_seed;            // the 32 bytes last written with 0x06C5
  uint8_t key_seed_status = 0;
};

void InstallCardSettingFamily(Device& device);
void InstallCpuCardFamily(Device& device);

}  // namespace qv::sim::ae
