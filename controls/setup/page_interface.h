// The interface-module sheet tsInterfaceParam of the setup control: the functions of the three
// external inputs IN1, IN2 and IN3, one 32-bit word each. Bits 4-7 select the function (combos
// cbIN1Fun, cbIN2fun, cbIN3Fun: 0 second reader, for IN3 the CMOS output; 16 serial data; 128
// state detection; 144, 160, 176 alarm detection with alarm output, door control or both); the
// low bits hold the option of that function, chosen with the radio buttons of its groups.
// Changing a function (cbIN1FunChange ...) clears and disables every option group of its input
// and enables the groups of the new function.
//
// Cache keys "InterFaceParam_IN1" ... "InterFaceParam_IN3" (decimal texts); a write whose three
// words all equal those makes no call.
#pragma once

class QGroupBox;

namespace qv::controls {

class SetupSheet;
// Builds the sheet and registers its InterfaceParams steps.
void AttachInterfaceSheet(SetupSheet& sheet);

// Unchecks every radio button in the box.
void ClearRadioButtons(QGroupBox& box);

}  // namespace qv::controls
