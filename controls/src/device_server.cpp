/*
 * Describes the device server's interfaces as data, so that a method can be looked up by name
 * together with its parameter types and directions. The method list is expanded from the
 * QV_DEVICE_SERVER_METHODS macro, and ParseParams reads each signature from its source text. The
 * interface and method tables are built on first use and then stay unchanged, so pointers into
 * them remain valid.
 */
#include "controls/device_server.h"

#include <QRegularExpression>
#include <QStringList>

namespace qv::controls {

// A field added to TNameList has to be added here too, or two entries that differ in it compare
// equal.
bool operator==(const TNameList& a, const TNameList& b) {
  return a.ListType == b.ListType && a.CardNo == b.CardNo && a.EmpNo == b.EmpNo && a.Name == b.Name &&
         a.Dev_id == b.Dev_id && a.CustomInfo1 == b.CustomInfo1 && a.CustomInfo2 == b.CustomInfo2 &&
         a.CustomInfo3 == b.CustomInfo3 && a.CustomInfo4 == b.CustomInfo4 && a.Text == b.Text &&
         a.Week == b.Week && a.BeginTime == b.BeginTime && a.EndTime == b.EndTime && a.Password == b.Password &&
         a.Right == b.Right;
}

const std::vector<ServerInterfaceInfo>& ServerInterfaces() {
  static const std::vector<ServerInterfaceInfo> list = {
      {"IDevControl", "{569A80D0-4DCA-48F4-B2D6-0096CC27E841}", "{145D729C-0CA5-4697-82F4-58BA9B77648F}"},
      {"ICardControl", "{FA023908-3A8B-480C-A3A2-B820F32B65B2}", "{452C364C-8B76-4C4E-ADE1-ED4456A028F9}"},
      {"IDisplayControl", "{04921F83-5BCE-41E7-B92E-F0EB750CF90C}", "{E10E6B7A-3DE7-48FC-A386-E6162E00244B}"},
      {"IDoorControl", "{365145D5-FBA2-4099-B4E4-FBE3ACD442C3}", "{BA270BEB-6A50-49A4-945A-47F107B670AC}"},
      {"IDataControl", "{CC14C01C-0CC7-4805-A479-3871BF75665F}", "{219BE92F-0DB1-4BEF-A292-206F5612D172}"},
      {"ITestControl", "{4AA78916-46DA-4563-AF76-29ECDF880615}", "{E8ABCD4E-5AE7-4569-9AD8-ADC2ABE8B87F}"},
      {"IListControl", "{01C35638-BDA6-48C4-8C40-39D58CC18E62}", "{2E737738-6341-4933-9E70-E3ECD0C59E3F}"},
      {"IUDiskControl", "{D6D75B02-2F6E-43F8-AF6F-85DB8686ACD8}", "{71C5D1E8-5DC2-4B43-BDE2-C7843D2C3F80}"},
      {"IMealControl", "{BC176D74-4144-408D-BE54-23F228D499AE}", "{25913FA2-7650-4777-A9BA-6072882C95AE}"},
      {"IPhotoControl", "{89901C76-31D9-4B7D-AA23-0B48B6896F30}", "{A9107263-3BD9-471E-9B8D-A45315308846}"},
      {"INameListArray", "{C1905386-1133-4CCC-8D01-C53ED2299BE3}", "{9136EE06-4FB7-4F4B-AEEA-83E8022AC133}"},
  };
  return list;
}

namespace {

// "(int32_t Dev_id, int32_t & out_value, const QString& text)" -> its parameters.
std::vector<ServerParam> ParseParams(const char* text) {
  QString t = QString::fromLatin1(text).trimmed();
  if (t.startsWith('(')) t = t.mid(1);
  if (t.endsWith(')')) t.chop(1);
  std::vector<ServerParam> params;
  // Splits at every comma, so a parameter type in the list must not contain one. An empty list,
  // (), gives no parameters.
  for (QString part : t.split(',', Qt::SkipEmptyParts)) {
    part = part.simplified();
    // The name starts after the last space, & or *. For int32_t & out_value that leaves the name
    // out_value and the type int32_t&, which the steps below cut to int32_t with direction kOut.
    int split = part.lastIndexOf(QRegularExpression(QStringLiteral("[ &*]")));
    ServerParam p;
    p.name = part.mid(split + 1);
    QString type = part.left(split + 1).remove(QStringLiteral("const ")).remove(' ');
    bool reference = type.endsWith('&');
    if (reference) type.chop(1);
    p.type = type;
    // The direction comes from the name's prefix alone; a reference without a prefix keeps the
    // default.
    if (p.name.startsWith(QStringLiteral("out_")))
      p.direction = ServerParam::Direction::kOut;
    else if (p.name.startsWith(QStringLiteral("io_")))
      p.direction = ServerParam::Direction::kInOut;
    params.push_back(p);
  }
  return params;
}

}  // namespace

int ServerMethodInfo::DevIdIndex() const {
  for (size_t i = 0; i < params.size(); ++i)
    if (params[i].name == QLatin1String("Dev_id")) return static_cast<int>(i);
  return -1;
}

const std::vector<ServerMethodInfo>& ServerMethods() {
  static const std::vector<ServerMethodInfo> list = [] {
    std::vector<ServerMethodInfo> l;
// #Params turns the parenthesised parameter list into text for ParseParams; Args is not needed
// here.
#define QV_LIST_METHOD(Interface, Name, Params, Args) \
  l.push_back(ServerMethodInfo{QStringLiteral(#Interface), QStringLiteral(#Name), ParseParams(#Params)});
    QV_DEVICE_SERVER_METHODS(QV_LIST_METHOD)
#undef QV_LIST_METHOD
    return l;
  }();
  return list;
}

// Compares with FullName() exactly. The result points into the static list, so the caller must not
// delete it.
const ServerMethodInfo* FindServerMethod(const QString& full_name) {
  for (auto& m : ServerMethods())
    if (m.FullName() == full_name) return &m;
  return nullptr;
}

}  // namespace qv::controls
