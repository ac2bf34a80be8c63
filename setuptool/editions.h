// The two editions the setup tool is built in. Both start as the customer edition; what differs is
// fixed here. Each program links the object that chooses its edition (edition_a.cpp or
// edition_b.cpp), so the rest of the code is compiled once for both.
#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

namespace qv::setuptool {

struct Edition {
  bool init_button;      // "初始化K20A" on the device list page
  bool type_group;       // the device-type group on the serial page
  bool status_switch;    // the status bar's edit, the switch to the internal edition
  int model_count;       // models the device dialog offers
  size_t export_count;   // device API exports imported
};

inline constexpr Edition kEditionA{true, true, false, 10, 21};
inline constexpr Edition kEditionB{false, false, true, 8, 18};
// This program's edition.
extern const Edition kEdition;

// Every model name of the device dialog, in its order.
QStringList AllModels();
// The models this edition's device dialog offers: the first kEdition.model_count.
QStringList EditionModels();
// The number stored for a model name ("K20" gives 20); -1 for a name not in AllModels.
int32_t ModelCode(const QString& name);
// The model number of a device dialog's model text: the text as a decimal number, else the named
// model's code, else K20's.
int32_t ModelNumber(const QString& text);

}  // namespace qv::setuptool
