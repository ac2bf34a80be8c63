// Every deliverable's exports come from its component libraries; this file only gives the
// shared library a translation unit of its own.
namespace qv {
[[maybe_unused]] static const char kSuite[] = "Quorvanex device-integration suite";
}
