// The files of the setup control's sheets: one line each, {sheet name, attach function}. The
// control attaches them in page order, whatever the order here.
#include "setup/setup_pages.h"

namespace qv::controls {

// Attach functions of the sheet files (each defined in its own file under setup/).
void AttachInitSheet(SetupSheet& sheet);
void AttachFontsSheet(SetupSheet& sheet);
void AttachRunModeSheet(SetupSheet& sheet);
void AttachWorkModeSheet(SetupSheet& sheet);
void AttachRecordFormatSheet(SetupSheet& sheet);
void AttachListFormatSheet(SetupSheet& sheet);
void AttachInterfaceSheet(SetupSheet& sheet);
void AttachDisplaySheet(SetupSheet& sheet);
void AttachDisplayExSheet(SetupSheet& sheet);
void AttachCardFormatSheet(SetupSheet& sheet);
void AttachICCardSheet(SetupSheet& sheet);
void AttachPhotoSheet(SetupSheet& sheet);
// The door controller's sheets.
void AttachDoorSheet(SetupSheet& sheet);
void AttachDoorWorkModeSheet(SetupSheet& sheet);
void AttachTimeGroupSheet(SetupSheet& sheet);
// The consumption terminal's setup and menu sheets.
void AttachConsumeSetupSheet(SetupSheet& sheet);
void AttachMenuAidSheet(SetupSheet& sheet);
// The consumption terminal's card-result and format sheets.
void AttachConsumeCardResultSheet(SetupSheet& sheet);
void AttachConsumeRecordFormatSheet(SetupSheet& sheet);
void AttachConsumeNameListFormatSheet(SetupSheet& sheet);
// The consumption list editors (bound after the consumption sheets are built).
void AttachConsumeListEditors(SetupSheet& sheet);

const std::vector<SetupPageModule>& SetupPageModules() {
  static const std::vector<SetupPageModule> modules = {
      {"tsInitSetup", AttachInitSheet},
      {"tsFonts", AttachFontsSheet},
      {"tsRunMode", AttachRunModeSheet},
      {"tsWorkMode", AttachWorkModeSheet},
      {"tsClockRecordFmt", AttachRecordFormatSheet},
      {"tsClockListCardFmt", AttachListFormatSheet},
      {"tsInterfaceParam", AttachInterfaceSheet},
      {"tsDisplaySetup", AttachDisplaySheet},
      {"tsDisplaySetupEx", AttachDisplayExSheet},
      {"tsConsumeCardFormat", AttachCardFormatSheet},
      {"tsConsumeCardFormat", AttachConsumeListEditors},
      {"tsICCardSetup", AttachICCardSheet},
      {"tsTakePhoto", AttachPhotoSheet},
      {"tsDoorSetup", AttachDoorSheet},
      {"tsDoorWorkMode", AttachDoorWorkModeSheet},
      {"tsTimeGroup", AttachTimeGroupSheet},
      {"tsConsumeSetup", AttachConsumeSetupSheet},
      {"tsMenuAIDSetup", AttachMenuAidSheet},
      {"tsConsumeCardResult", AttachConsumeCardResultSheet},
      {"tsConsumeRecordFmt", AttachConsumeRecordFormatSheet},
      {"tsConsumeNameListFmt", AttachConsumeNameListFormatSheet},
  };
  return modules;
}

}  // namespace qv::controls
