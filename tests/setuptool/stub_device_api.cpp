// A stand-in for the device API library with the exports the setup tool imports, built once
// whole and once per export left out (QV_STUB_LACKS_<name>), so a test can load a library that
// lacks one. The exports answer fixed values a test can recognise; no device is reached.
#include "deviceapi/quorvanex.h"

#ifndef QV_STUB_LACKS_OpenCommPort
int32_t OpenCommPort(int32_t, int32_t) { return 4101; }
#endif
#ifndef QV_STUB_LACKS_OpenClientSocket
int32_t OpenClientSocket(const char*, int32_t) { return 4102; }
#endif
#ifndef QV_STUB_LACKS_SelectCommStyle
QvBool SelectCommStyle(int32_t) { return 1; }
#endif
#ifndef QV_STUB_LACKS_CallClock
QvBool CallClock(int32_t, int32_t) { return 0; }
#endif
#ifndef QV_STUB_LACKS_UnCallClock
void UnCallClock(int32_t) {}
#endif
#ifndef QV_STUB_LACKS_ClosePortHandle
int32_t ClosePortHandle(int32_t) { return 0; }
#endif
#ifndef QV_STUB_LACKS_ReadClockTime
QvBool ReadClockTime(int32_t, double*) { return 0; }
#endif
#ifndef QV_STUB_LACKS_SearchLanDevice
QvBool SearchLanDevice(void*, int32_t* count) {
  *count = 0;
  return 0;
}
#endif
#ifndef QV_STUB_LACKS_ReadLanIPAndMac_4G
int32_t ReadLanIPAndMac_4G(int32_t, char**, char**, char**, int32_t*, int32_t*, int32_t*, char**) { return -1; }
#endif
#ifndef QV_STUB_LACKS_SetK20StaticIP
int32_t SetK20StaticIP(int32_t, int32_t, const char*, const char*, const char*, int32_t, int32_t, int32_t,
                       const char*) {
  return -1;
}
#endif
#ifndef QV_STUB_LACKS_UpgradeProgram
int32_t UpgradeProgram(QvConnectParams, const char*, QvUpgradeProgress) { return 16; }
#endif
#ifndef QV_STUB_LACKS_ReadRecordReturnFormat
int32_t ReadRecordReturnFormat(int32_t, int32_t*, char*) { return -1; }
#endif
#ifndef QV_STUB_LACKS_BatchReadDelRecordEx
int32_t BatchReadDelRecordEx(int32_t, const char*, int32_t, int32_t*, TDeviceRecordBlock*) { return -1; }
#endif
#ifndef QV_STUB_LACKS_PrivateReadMemory
int32_t PrivateReadMemory(int32_t, int32_t, uint32_t, int32_t*, uint8_t**, uint8_t*) { return -1; }
#endif
#ifndef QV_STUB_LACKS_ReadSerial
int32_t ReadSerial(char* buffer, int32_t handle) {
  // The buffer comes first: the text names the handle that came second.
  buffer[0] = static_cast<char>('0' + handle % 10);
  buffer[1] = 0;
  return 0;
}
#endif
#ifndef QV_STUB_LACKS_SetSerial
int32_t SetSerial(int32_t, intptr_t) { return 0; }
#endif
#ifndef QV_STUB_LACKS_ClearAllReadCard
QvBool ClearAllReadCard(int32_t, int32_t) { return 0; }
#endif
#ifndef QV_STUB_LACKS_ClearAllNamelist
int32_t ClearAllNamelist(int32_t) { return -1; }
#endif
#ifndef QV_STUB_LACKS_InitK20
QvBool InitK20(int32_t, int32_t) { return 0; }
#endif
#ifndef QV_STUB_LACKS_GetTypeAndMode
int32_t GetTypeAndMode(int32_t, int32_t*) { return -1; }
#endif
#ifndef QV_STUB_LACKS_SetTypeAndMode
int32_t SetTypeAndMode(int32_t, int32_t) { return -1; }
#endif
