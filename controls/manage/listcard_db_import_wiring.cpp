// The card-list manager's "从数据库导入": the import dialog on the local list.
#include "controls/control_helpers.h"
#include "manage/db_import_dialog.h"
#include "manage/flistcardmgr.h"
#include "manage/odbc_sql_source.h"

namespace qv::controls {

void TFListCardMgr::ImportFromDb() {
  std::unique_ptr<ISqlSource> source = sql_source_factory_ ? sql_source_factory_() : nullptr;
  if (!source) source = std::make_unique<OdbcSqlSource>();
  {
    TFDBImportNameList dialog(*source, ui(), TimeClockIniPath(), this);
    dialog.SetTarget(list_);
    ui().ExecDialog(dialog);
  }
  source->Close();
  WriteListCardFile();
}

}  // namespace qv::controls
