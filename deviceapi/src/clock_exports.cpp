// The device clock: the first rows of the routed export family.
#include "export_rows.h"

QV_ROUTED_EXPORT(QvBool, ReadClockTime, (int32_t handle, double* dateTime), 0,
                 ::qv::deviceapi::Succeeded(c.ReadClockTime(dateTime)),
                 ::qv::deviceapi::AsBool(old.ReadClockTime(handle, dateTime)))

QV_ROUTED_EXPORT(QvBool, SetClockTime, (int32_t handle, double dateTime), 0,
                 ::qv::deviceapi::Succeeded(c.SetClockTime(dateTime)),
                 ::qv::deviceapi::AsBool(old.SetClockTime(handle, dateTime)))
