// A simulated device that pushes to the upload server: it logs in with its device number and
// serial, sends heartbeats, answers the server's format requests, uploads its records (each
// packet resent with the same packet number until acknowledged), takes list downloads and
// acknowledges them with the request's sequence, and logs in again when the server says it
// does not know it (0x0A40). Over UDP or a TCP connection, from its own 127.x.y.z address.
//
// Its frames go out in natural byte order with their CRC-16 and the device's own 4-bit
// sequence; the server's frames arrive last byte first and are reversed before they are checked.
// It misbehaves on demand (PushFaults). A second connection with the same serial is a second
// device object with the same configuration.
#pragma once
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "common/bytes.h"
#include "platform/fd.h"
#include "platform/stop_signal.h"

namespace qv::sim::upload {

struct PushDeviceConfig {
  bool tcp = false;
  std::string server_address = "127.0.0.1";
  uint16_t server_port = 0;
  std::string source_address = "127.0.0.1";  // loopback only (127.0.0.0/8)
  uint16_t device_number = 1;
  std::array<uint8_t, 8> serial{};
  uint32_t address = 1;  // the device address written into its frames (1 to 3 bytes)
  Bytes record_format;   // record format codes (sent with a NUL behind them)
  uint8_t record_size = 0;
  Bytes list_format;
  uint8_t list_record_size = 0;
  uint16_t heartbeat_command = 0x0A02;  // or 0x0181
  std::chrono::milliseconds heartbeat_interval{1000};
  std::chrono::milliseconds resend_interval{500};  // unanswered logins and record packets
  size_t records_per_packet = 4;
  bool login_on_start = true;  // false: heartbeats first, as a device the server does not know
  // false: the device sends only what the test hands it (SendRaw, MakeFrame) and answers
  // nothing; it still records every server frame.
  bool autonomous = true;
  uint8_t list_ack_status = 0;  // status byte of its list acknowledgements (0 = accepted)
};

// How the device misbehaves. Counts apply to the next frames the device sends (or receives)
// and run down; the flags hold until cleared.
struct PushFaults {
  int drop_outgoing = 0;        // frames not sent at all
  int drop_incoming = 0;        // server frames ignored
  std::chrono::milliseconds delay_outgoing{0};  // every frame waits this long before it goes
  std::chrono::milliseconds delay_incoming{0};  // every server frame waits this long before handling
  int duplicate = 0;            // frames sent twice
  int wrong_record_size = 0;    // record uploads that claim a size one above the records'
  int bad_crc = 0;              // frames with a spoilt CRC
  int short_frames = 0;         // frames cut to half their length
  int unanswered_requests = 0;  // record and list format requests left unanswered
  bool split_writes = false;    // TCP: every frame written one byte at a time
  int coalesce = 0;             // TCP: this many frames gathered and written in one write
  bool silent = false;          // nothing is sent (a device silent for as long as this holds)
};

// One frame the server sent, as the device took it.
struct ServerFrame {
  uint16_t command = 0;
  uint8_t sequence = 0;
  Bytes data;
};

// The device's view of what happened, for assertions.
struct PushDeviceState {
  bool logged_in = false;
  int32_t login_reply = -1;      // last login reply value
  size_t logins_sent = 0;
  size_t heartbeats_sent = 0;
  size_t uploads_sent = 0;       // record packets put on the line, resends included
  size_t records_acknowledged = 0;
  size_t unknown_device_replies = 0;  // 0x0A40 received
  size_t frames_rejected = 0;    // server bytes that were not a whole reversed frame
  bool connection_closed = false;  // TCP: the server closed the connection
  std::vector<uint16_t> commands_received;  // every accepted server frame's command, in order
  std::vector<ServerFrame> frames_received; // the same frames with their sequence and data
  Bytes last_clock_set;          // data of the last 0x0181 from the server
  Bytes last_date_time;          // data of the last 0x0A02 from the server
  std::vector<Bytes> list_downloads;  // data of each 0x05C4 from the server
  std::vector<uint8_t> list_ack_sequences;  // sequence of each list acknowledgement sent
};

class PushDevice {
 public:
  explicit PushDevice(PushDeviceConfig config);
  ~PushDevice();
  PushDevice(const PushDevice&) = delete;
  PushDevice& operator=(const PushDevice&) = delete;

  // Opens the socket (TCP: connects) from the source address and starts the device's thread.
  bool Start();
  // Ends the thread and closes the socket (TCP: the connection).
  void Stop();

  // Adds a raw record for upload.
  void AddRecord(Bytes raw);
  // Records not yet acknowledged.
  size_t records_pending() const;

  void SetFaults(const PushFaults& faults);
  PushFaults faults() const;
  // Changes the serial used from the next frame on (a foreign serial the server never saw).
  void SetSerial(const std::array<uint8_t, 8>& serial);
  // Sends a login at the device's next pass (within a few milliseconds).
  void Login();
  // Puts bytes on the line as they are (garbage, hand-made frames), on the device's thread order.
  void SendRaw(ByteView bytes);
  // A frame of this device (natural order, its CRC, its next sequence), without sending it.
  Bytes MakeFrame(uint16_t command, ByteView data);

  PushDeviceState state() const;
  // Waits until `done` holds for the state, or the time-out passes; true when it held.
  bool WaitFor(const std::function<bool(const PushDeviceState&)>& done, std::chrono::milliseconds timeout) const;
  uint16_t local_port() const { return local_port_; }
  const PushDeviceConfig& config() const { return config_; }

 private:
  struct Packet {
    uint8_t number = 0;
    size_t count = 0;
    bool active = false;
    std::chrono::steady_clock::time_point sent{};
  };

  void Run();
  void Tick(std::chrono::steady_clock::time_point now);
  void ReadServer();
  void HandleFrame(uint8_t sequence, uint16_t command, ByteView data);
  // Sends one frame of the device with `sequence` (or its own next one), faults applied.
  void Send(uint16_t command, ByteView data, int sequence = -1);
  void PutOnLine(ByteView bytes);
  void SendLogin();
  void SendUpload();
  bool WaitOrStop(std::chrono::milliseconds d);

  PushDeviceConfig config_;
  platform::UniqueFd socket_;
  platform::StopSignal stop_;
  std::thread thread_;
  uint16_t local_port_ = 0;

  mutable std::mutex mu_;
  mutable std::condition_variable changed_;
  PushFaults faults_;
  PushDeviceState state_;
  std::deque<Bytes> records_;
  uint8_t sequence_ = 0;
  uint8_t next_packet_ = 0;
  bool login_wanted_;
  Packet packet_;
  Bytes coalesced_;
  std::chrono::steady_clock::time_point last_login_{};
  std::chrono::steady_clock::time_point last_heartbeat_{};
  Bytes stream_;  // TCP bytes from the server not yet taken as frames
  std::mutex write_mu_;
};

// A sample record of the format codes 72 01 03 04 17 (12 bytes): card bytes 01 02, year 2024
// (byte 24), 01-02 03:04:05, and the record index (big-endian).
Bytes SampleRecordFormat();
Bytes SampleRecord(uint32_t index);
inline constexpr uint8_t kSampleRecordSize = 12;

}  // namespace qv::sim::upload
