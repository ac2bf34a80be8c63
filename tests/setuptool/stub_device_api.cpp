// A stand-in for the device API library with the exports the setup tool imports, built once
// whole and once per export left out (QV_STUB_LACKS_<name>), so a test can load a library that
// lacks one. The exports answer fixed values a test can recognise; no device is reached.
#include "deviceapi/quorvanex.h"

#define QV_STUB(name) !defined(QV_STUB_LACKS_##name)

#if QV_STUB(OpenCommPort)
int32_t OpenCommPort(int32_t, int32_t) { return 4101; }
#endif
#if QV_STUB(OpenClientSocket)
int32_t OpenClientSocket(const char*, int32_t) { return 4102; }
#endif
#if QV_STUB(SelectCommStyle)
QvBool SelectCommStyle(int32_t) { return 1; }
#endif
#if QV_STUB(CallClock)
QvBool CallClock(int32_t, int32_t) { return 0; }
#endif
#if QV_STUB(UnCallClock)
void UnCallClock(int32_t) {}
#endif
#if QV_STUB(ClosePortHandle)
int32_t ClosePortHandle(int32_t) { return 0; }
#endif
#if QV_STUB(ReadClockTime)
QvBool ReadClockTime(int32_t, double*) { return 0; }
#endif
#if QV_STUB(SearchLanDevice)
QvBool SearchLanDevice(void*, int32_t* count) {
  *count = 0;
  return 0;
}
#endif
#if QV_STUB(ReadLanIPAndMac_4G)
int32_t ReadLanIPAndMac_4G(int32_t, char**, char**, char**, int32_t*, int32_t*, int32_t*, char**) { return -1; }
#endif
#if QV_STUB(SetK20StaticIP)
int32_t SetK20StaticIP(int32_t, int32_t, const char*, const char*, const char*, int32_t, int32_t, int32_t,
                       const char*) {
  return -1;
}
#endif
#if QV_STUB(UpgradeProgram)
int32_t UpgradeProgram(QvConnectParams, const char*, QvUpgradeProgress) { return 16; }
#endif
#if QV_STUB(ReadRecordReturnFormat)
int32_t ReadRecordReturnFormat(int32_t, int32_t*, char*) { return -1; }
#endif
#if QV_STUB(BatchReadDelRecordEx)
int32_t BatchReadDelRecordEx(int32_t, const char*, int32_t, int32_t*, TDeviceRecordBlock*) { return -1; }
#endif
#if QV_STUB(PrivateReadMemory)
int32_t PrivateReadMemory(int32_t, int32_t, uint32_t, int32_t*, uint8_t**, uint8_t*) { return -1; }
#endif
#if QV_STUB(ReadSerial)
int32_t ReadSerial(char* buffer, int32_t handle) {
  // The buffer comes first: the text names the handle that came second.
  buffer[0] = static_cast<char>('0' + handle % 10);
  buffer[1] = 0;
  return 0;
}
#endif
#if QV_STUB(SetSerial)
int32_t SetSerial(int32_t, intptr_t) { return 0; }
#endif
#if QV_STUB(ClearAllReadCard)
QvBool ClearAllReadCard(int32_t, int32_t) { return 0; }
#endif
#if QV_STUB(ClearAllNamelist)
int32_t ClearAllNamelist(int32_t) { return -1; }
#endif
#if QV_STUB(InitK20)
QvBool InitK20(int32_t, int32_t) { return 0; }
#endif
#if QV_STUB(GetTypeAndMode)
int32_t GetTypeAndMode(int32_t, int32_t*) { return -1; }
#endif
#if QV_STUB(SetTypeAndMode)
int32_t SetTypeAndMode(int32_t, int32_t) { return -1; }
#endif
