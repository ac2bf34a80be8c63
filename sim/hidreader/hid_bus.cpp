/*
 * Puts simulated HID devices where the HID layer looks for real ones. The constructor registers a
 * temporary folder and the bus itself; each added device gets a folder there for listing and an
 * entry in nodes_. An open makes a socket pair, returns the host end and records its inode,
 * through which later id and name queries find the node. Entries are marked gone but not erased,
 * because node numbers and the inode map both rest on their positions. mu_ guards both containers.
 */
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>

#include "sim/hid_reader.h"

namespace qv::sim {
namespace {

// Report descriptors: a vendor-defined reader with 64-byte reports, a mouse and a keyboard.
const Bytes kReaderDescriptor = {0x06, 0x00, 0xFF, 0x09, 0x01, 0xA1, 0x01, 0x09, 0x02, 0x15, 0x00, 0x26,
                                 0xFF, 0x00, 0x75, 0x08, 0x95, 0x3F, 0x81, 0x02, 0x09, 0x03, 0x91, 0x02, 0xC0};
const Bytes kMouseDescriptor = {0x05, 0x01, 0x09, 0x02, 0xA1, 0x01, 0x09, 0x01, 0xA1, 0x00, 0xC0, 0xC0};
const Bytes kKeyboardDescriptor = {0x05, 0x01, 0x09, 0x06, 0xA1, 0x01, 0xC0};

std::string Hex8(uint32_t v) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  std::string s(8, '0');
  for (int i = 7; i >= 0; --i, v >>= 4) s[static_cast<size_t>(i)] = kDigits[v & 0xF];
  return s;
}

// Duplicates of a descriptor share the socket's inode, so a copied descriptor still leads to its
// node. Gives 0 when fstat fails.
uint64_t InodeOf(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_ino) : 0;
}

std::atomic<int> g_bus_serial{0};

}  // namespace

SimHidBus::SimHidBus() {
  root_ = std::filesystem::temp_directory_path() /
          ("qv_simhid_" + std::to_string(::getpid()) + "_" + std::to_string(g_bus_serial.fetch_add(1)));
  // An earlier process with the same pid may have left a folder of this name, with nodes that do
  // not belong to this bus.
  std::filesystem::remove_all(root_);
  std::filesystem::create_directories(root_ / "sys");
  std::filesystem::create_directories(root_ / "dev");
  platform::SetHidEnvironment({root_ / "sys", root_ / "dev", this});
}

SimHidBus::~SimHidBus() {
  // The HID layer must let go of this bus before its folder and members disappear.
  platform::ResetHidEnvironment();
  std::error_code ec;
  std::filesystem::remove_all(root_, ec);
}

std::string SimHidBus::AddReader(SimHidReader& reader, std::string product, uint16_t vendor, uint16_t product_id) {
  std::string path = AddDevice(SimHidKind::kReader, std::move(product), vendor, product_id);
  std::lock_guard lock(mu_);
  nodes_.back().reader = &reader;
  return path;
}

std::string SimHidBus::AddDevice(SimHidKind kind, std::string product, uint16_t vendor, uint16_t product_id) {
  std::lock_guard lock(mu_);
  // Nodes that are gone still count, so a path is not given out twice: with hidraw0 removed, the
  // next device is hidraw1.
  const size_t n = nodes_.size();
  const std::string name = "hidraw" + std::to_string(n);
  const auto dir = root_ / "sys" / name;
  std::filesystem::create_directories(dir / "device");
  std::ofstream(dir / "uevent") << "MAJOR=240\nMINOR=" << n << "\nDEVNAME=" << name << "\n";
  std::ofstream(dir / "device" / "uevent") << "DRIVER=hid-generic\nHID_ID=0003:" << Hex8(vendor) << ":"
                                           << Hex8(product_id) << "\nHID_NAME=" << product
                                           << "\nHID_PHYS=usb-sim-1/input0\n";
  // A kSilent device also gets the reader's descriptor, so it looks like a reader that does not
  // answer.
  const Bytes& descriptor = kind == SimHidKind::kMouse      ? kMouseDescriptor
                            : kind == SimHidKind::kKeyboard ? kKeyboardDescriptor
                                                            : kReaderDescriptor;
  std::ofstream(dir / "device" / "report_descriptor", std::ios::binary)
      .write(reinterpret_cast<const char*>(descriptor.data()), static_cast<std::streamsize>(descriptor.size()));
  Node node;
  node.path = (root_ / "dev" / name).string();
  node.kind = kind;
  node.reader = nullptr;
  node.ids = {3, vendor, product_id};
  node.product = std::move(product);
  nodes_.push_back(std::move(node));
  return nodes_.back().path;
}

void SimHidBus::RemoveNode(const std::string& path) {
  std::lock_guard lock(mu_);
  for (Node& node : nodes_) {
    if (node.path != path || node.gone) continue;
    // The entry keeps its ids and product, so descriptors opened earlier still get answers from
    // RawInfo and RawName.
    node.gone = true;
    std::error_code ec;
    std::filesystem::remove_all(root_ / "sys" / std::filesystem::path(path).filename(), ec);
  }
}

std::string SimHidBus::Replug(const std::string& path) {
  SimHidReader* reader = nullptr;
  SimHidKind kind = SimHidKind::kReader;
  std::string product;
  platform::HidRawInfo ids{};
  {
    std::lock_guard lock(mu_);
    auto it = std::find_if(nodes_.begin(), nodes_.end(), [&](const Node& n) { return n.path == path && !n.gone; });
    if (it == nodes_.end()) return {};
    reader = it->reader;
    kind = it->kind;
    product = it->product;
    ids = it->ids;
  }
  // The lock is released by now because RemoveNode and AddDevice take mu_ themselves, and the
  // mutex is not recursive.
  RemoveNode(path);
  std::string again = AddDevice(kind, std::move(product), ids.vendor, ids.product);
  std::lock_guard lock(mu_);
  nodes_.back().reader = reader;
  return again;
}

size_t SimHidBus::open_count(const std::string& node) const {
  std::lock_guard lock(mu_);
  for (const auto& n : nodes_)
    if (n.path == node) return n.opens;
  return 0;
}

int SimHidBus::OpenNode(const std::string& path) {
  std::lock_guard lock(mu_);
  for (size_t i = 0; i < nodes_.size(); ++i) {
    Node& node = nodes_[i];
    if (node.path != path || node.gone) continue;
    int sv[2];
    if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0) return -1;
    ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
    // The system may hand out a freed inode number again; assigning replaces the old entry, so the
    // newest socket wins.
    by_inode_[InodeOf(sv[0])] = i;
    ++node.opens;
    platform::UniqueFd device_end(platform::AdoptFd(sv[1]));
    if (node.reader != nullptr) {
      // Takes the reader's own mutex while mu_ is held. The reader does not call the bus, so the
      // two locks are not taken in reverse order. A second open of the same node replaces the link
      // of the first.
      node.reader->Attach(std::move(device_end));
    } else {
      // Kept open on purpose: if it were closed, the host would see the end of the stream instead
      // of silence.
      node.silent_peers.push_back(std::move(device_end));
    }
    return sv[0];
  }
  errno = ENOENT;
  return -1;
}

// Needs mu_ held. The pointer goes into nodes_, which may move when a device is added, so callers
// copy what they need before unlocking.
const SimHidBus::Node* SimHidBus::NodeOfFd(int fd) const {
  auto it = by_inode_.find(InodeOf(fd));
  return it == by_inode_.end() ? nullptr : &nodes_[it->second];
}

bool SimHidBus::RawInfo(int fd, platform::HidRawInfo& out) {
  std::lock_guard lock(mu_);
  const Node* node = NodeOfFd(fd);
  if (node == nullptr) return false;
  out = node->ids;
  return true;
}

bool SimHidBus::RawName(int fd, std::string& out) {
  std::lock_guard lock(mu_);
  const Node* node = NodeOfFd(fd);
  if (node == nullptr) return false;
  out = node->product;
  return true;
}

}  // namespace qv::sim
