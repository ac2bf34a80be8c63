// The fake device server and the wrappers the controls reach it through.
#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QTemporaryDir>
#include <fstream>
#include <limits>

#include "controls/device_table.h"
#include "controls/server_wrappers.h"
#include "ctlserver/fake_device_server.h"

namespace qv::controls {
namespace {

// Drives the device wrappers against an in-process server and compares what comes back with what
// was scripted or written before. A test adds rules or stored values to the server, builds
// wrappers from server->Factory(), calls them, and then checks the CallResult, the out parameters
// and the server's call log. gtest builds a new fixture for each test, so rules, stored values,
// connection counts and logged calls never carry over between tests. Within a test the order
// matters, because the log and the stored values grow with each call.
struct FakeServerTest : testing::Test {
  std::shared_ptr<sim::FakeDeviceServer> server = sim::FakeDeviceServer::Create();
};

TEST_F(FakeServerTest, ScriptedCodeRaisedCallAndDefault) {
  sim::ScriptRule open;
  open.method = "IDevControl.OpenDevice";
  // The device id narrows the rule: OpenDevice(3, ...) gets these outs, while OpenDevice(4, ...)
  // falls to the ScriptCode rule below, whose last argument is the id 4.
  open.dev_id = 3;
  open.code = 0;
  open.outs = {{"out_version", 4.12}, {"out_text", QStringLiteral("K21")}};
  server->Script(open);
  server->ScriptCode("IDevControl.OpenDevice", 10060, 4);
  server->ScriptRaised("IDevControl.TestConnect", QStringLiteral("RPC server unavailable"));

  TDevControl dev(server->Factory());
  EXPECT_EQ(server->connections(), 0) << "a wrapper connects on its first call";
  // The outs start at values the server should not leave behind, so a 0 in a afterwards proves
  // that the call wrote it.
  int32_t a = -1, b = -1;
  double version = -1;
  QString text = "old";
  EXPECT_TRUE(dev.OpenDevice(3, a, version, b, text).ok());
  EXPECT_EQ(version, 4.12);
  EXPECT_EQ(text, "K21");
  EXPECT_EQ(a, 0) << "outs the script does not give are cleared";
  EXPECT_EQ(dev.OpenDevice(4, a, version, b, text).code(), 10060);

  CallResult raised = dev.TestConnect(3);
  EXPECT_TRUE(raised.raised());
  EXPECT_EQ(raised.message(), "RPC server unavailable");
  EXPECT_TRUE(dev.CloseDevice(9).ok()) << "an unscripted call succeeds";
  // Four calls went through one wrapper, one of them raised and one answered with an error code,
  // and they still share a single connection.
  EXPECT_EQ(server->connections(), 1);
  // The log text holds in arguments only: OpenDevice is called with five arguments but is logged
  // with just the device id.
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDevControl.OpenDevice(3)", "IDevControl.OpenDevice(4)",
                                              "IDevControl.TestConnect(3)", "IDevControl.CloseDevice(9)"}));
  EXPECT_TRUE(server->CallTexts("IDevControl.SetDeviceLanguage").isEmpty()) << "no call";
}

TEST_F(FakeServerTest, ArgumentsAreLoggedAsText) {
  TDisplayControl display(server->Factory());
  TMealControl meal(server->Factory());
  // The explicit length 3 is needed because the first byte is NUL; built without it, the
  // QByteArray would stop there and be empty. The log shows the bytes as hex pairs separated by
  // spaces.
  display.SetDeviceLogoBmp(7, 2, QByteArray("\x00\x7f\xff", 3), 3);
  display.SetDisplaySetup(7, 1, QStringLiteral("第一行\r"));
  int32_t v1 = 0, v2 = 0;
  // v1 and v2 are outs, so the expected log line ends after the quoted text. The carriage return
  // in the text of the call before is logged as it is, not escaped.
  meal.SetConsumeStrategy(7, "<a>", v1, v2);
  EXPECT_EQ(server->CallTexts(), (QStringList{"IDisplayControl.SetDeviceLogoBmp(7, 2, 00 7f ff, 3)",
                                              "IDisplayControl.SetDisplaySetup(7, 1, \"第一行\r\")",
                                              "IMealControl.SetConsumeStrategy(7, \"<a>\")"}));
  EXPECT_EQ(server->Calls()[0].dev_id, 7);
}

// What a screen writes, it reads back, per device id.
TEST_F(FakeServerTest, SetThenReadRoundTripsPerDevId) {
  TDevControl dev(server->Factory());
  TDoorControl door(server->Factory());
  TMealControl meal(server->Factory());
  const QByteArray rings(660, '\x11');
  // The ring count and the ring bytes are written in one call and must both come back from
  // ReadRingTime, so the count of 2 is checked there beside the 660 bytes.
  ASSERT_TRUE(dev.SetRingTime(5, 2, rings).ok());
  ASSERT_TRUE(door.SetDoorTimeParam(5, 2, 30).ok());
  ASSERT_TRUE(door.SetDoorTimeParam(5, 3, 40).ok());
  ASSERT_TRUE(meal.SetRecordSaveFormat(5, "0102", 12).ok());
  // The rule names no device id, so it also answers for device 5. The set must return the scripted
  // 7 and leave nothing stored, which the last read of this test checks.
  server->ScriptCode("IDoorControl.SetDoorOpenKind", 7);
  EXPECT_EQ(door.SetDoorOpenKind(5, 4).code(), 7);

  int32_t count = -1;
  QByteArray read;
  ASSERT_TRUE(dev.ReadRingTime(5, count, read).ok());
  EXPECT_EQ(count, 2);
  EXPECT_EQ(read, rings);
  // count still holds 2 and read still holds 660 bytes from device 5, so this read also shows that
  // outs are cleared when nothing is stored for the device.
  ASSERT_TRUE(dev.ReadRingTime(6, count, read).ok());
  EXPECT_EQ(count, 0) << "another device id has its own values";
  EXPECT_TRUE(read.isEmpty());

  int32_t value = 0;
  door.ReadDoorTimeParam(5, 2, value);
  EXPECT_EQ(value, 30);
  door.ReadDoorTimeParam(5, 3, value);
  EXPECT_EQ(value, 40) << "the item number selects the value";

  int32_t length = 0;
  QString format;
  // The setter took the format first and the length second, while the reader gives the length
  // first. Matching by position would mix up "0102" and 12.
  meal.ReadRecordSaveFormat(5, length, format);
  EXPECT_EQ(length, 12) << "outs are matched by name whatever the order";
  EXPECT_EQ(format, "0102");

  int32_t kind = -1;
  door.ReadDoorOpenKind(5, kind);
  EXPECT_EQ(kind, 0) << "a failed set keeps nothing";
}

// Keeps each event as text and can ask the server to stop at a chosen position. Both handlers hand
// over to Seen, which differs for them only in the event id, so one list shows the events in the
// order they arrived.
class RecordingSink : public IListControlEvents {
 public:
  // Compared with the event's position; -1 matches none of the positions used here, so by default
  // the sink lets a transfer run to its end.
  int stop_at = -1;
  QStringList seen;
  void OnAfterDownLoad(int32_t max, int32_t position, bool& stop) override { Seen("201", max, position, stop); }
  void OnReadNameList(int32_t max, int32_t position, bool& stop) override { Seen("202", max, position, stop); }

 private:
  // The event passes max before position, but the text puts position first: max 3 and position 2
  // under id 202 give "202 2/3". stop is set to true on a match and otherwise left as the caller
  // passed it.
  void Seen(const char* id, int32_t max, int32_t position, bool& stop) {
    seen << QStringLiteral("%1 %2/%3").arg(id).arg(position).arg(max);
    if (position == stop_at) stop = true;
  }
};

TEST_F(FakeServerTest, NameListsTravelAndEvent202CanStopTheReadBack) {
  RecordingSink sink;
  // The list control gets a plain pointer to the sink, so the sink is declared first and is
  // destroyed after the control.
  TListControl list(server->Factory(), &sink);
  TNameListArray out(server->Factory());
  for (const char* card : {"1001", "1002", "1003"}) {
    TNameList e;
    e.ListType = 1;
    e.CardNo = card;
    e.Name = QStringLiteral("张三");
    ASSERT_TRUE(out.Add(e).ok());
  }
  ASSERT_TRUE(list.DownLoadNameList(8, 3, &out).ok());
  ASSERT_EQ(server->StoredNameList(8).size(), 3u);

  // Set after the download so that it concerns the read-back alone. With three stored entries, the
  // event at position 2 asks for the stop and the third entry must not arrive.
  sink.stop_at = 2;
  TNameListArray back(server->Factory());
  list.ReadDeviceListCard(8, &back);
  int32_t n = 0;
  back.Count(n);
  EXPECT_EQ(n, 2) << "the read-back ends where the sink stopped it";
  TNameList second;
  ASSERT_TRUE(back.GetItem(1, second).ok());
  EXPECT_EQ(second.CardNo, "1002");
  EXPECT_EQ(second.Dev_id, 8) << "the server fills the device id";
  // Index 5 lies past the two entries read back. The array reports this as a raised call rather
  // than as an ordinary result code.
  EXPECT_TRUE(back.GetItem(5, second).raised());
  // The download made earlier left no 201 entry here: without scripted events it reports no
  // progress to the sink.
  EXPECT_EQ(sink.seen, (QStringList{"202 1/3", "202 2/3"}));
  // mid(1) drops the line of the download. That three lines remain also shows that Add, Count and
  // GetItem on the arrays are not logged. The array appears as "[0 entries]" because it was still
  // empty when the call was made, and an event line ends in "stop" when the sink asked for it.
  EXPECT_EQ(server->CallTexts().mid(1), (QStringList{"IListControl.ReadDeviceListCard(8, [0 entries])",
                                                     "IListControlEvents.OnReadNameList(3, 1)",
                                                     "IListControlEvents.OnReadNameList(3, 2, stop)"}));

  // Scripted events replace the default ones.
  sim::ScriptRule rule;
  rule.method = "IListControl.DownLoadNameList";
  // Each event is given as id, max, position, so {201, 16, 8} reaches the sink as "201 8/16". The
  // max of 16 comes from the rule, not from the count of 3 passed to the download.
  rule.events = {{201, 16, 8}, {201, 16, 16}};
  server->Script(rule);
  sink.seen.clear();
  sink.stop_at = -1;
  EXPECT_TRUE(list.DownLoadNameList(8, 3, &out).ok());
  EXPECT_EQ(sink.seen, (QStringList{"201 8/16", "201 16/16"}));
}

TEST_F(FakeServerTest, AFailedConnectionIsRaisedAndRetried) {
  server->FailConnections("class not registered");
  TDevControl dev(server->Factory());
  CallResult r = dev.TestConnect(1);
  EXPECT_TRUE(r.raised());
  EXPECT_EQ(r.message(), "class not registered");
  EXPECT_FALSE(dev.connected());
  // An empty text ends the failure. The same wrapper then connects on its next call, so a failed
  // attempt must not be remembered as final.
  server->FailConnections({});
  EXPECT_TRUE(dev.TestConnect(1).ok());
  EXPECT_EQ(server->CallTexts(), QStringList{"IDevControl.TestConnect(1)"}) << "the failed call reached nothing";

  // A wrapper built on an empty factory has nothing to call, and it must report that as a raised
  // result instead of invoking the empty function.
  TDevControl nowhere(DeviceServerFactory{});
  EXPECT_TRUE(nowhere.TestConnect(1).raised());
}

TEST_F(FakeServerTest, JsonScripts) {
  // The "args" entries are texts even for numbers: "2" and "3" match RealControlDoor(2, 3) but not
  // (2, 4). "times" of 1 lets the rule answer once, after which the method is back to its default.
  // Byte outs are written as hex, so "a0 0b" becomes two bytes.
  const QByteArray script = R"({"rules": [
    {"method": "IDevControl.ReadDeviceModel", "dev_id": 2, "outs": {"out_type": 95}},
    {"method": "IDoorControl.RealControlDoor", "args": ["2", "3"], "code": 9},
    {"method": "IDevControl.TestConnect", "raised": "timeout", "times": 1},
    {"method": "IDisplayControl.ReadDeviceLogoBmp", "outs": {"out_size": 2, "out_bitmap": "a0 0b"}}
  ]})";
  QString error;
  ASSERT_TRUE(server->LoadScript(script, &error)) << error.toStdString();
  TDevControl dev(server->Factory());
  TDoorControl door(server->Factory());
  TDisplayControl display(server->Factory());
  int32_t type = 0, x = 0, y = 0;
  dev.ReadDeviceModel(2, type, x, y);
  EXPECT_EQ(type, 95);
  // type still holds 95 from device 2, so the 0 expected here shows that the call cleared it and
  // that the rule did not apply to device 3.
  dev.ReadDeviceModel(3, type, x, y);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(door.RealControlDoor(2, 3).code(), 9);
  EXPECT_EQ(door.RealControlDoor(2, 4).code(), 0);
  EXPECT_TRUE(dev.TestConnect(1).raised());
  EXPECT_TRUE(dev.TestConnect(1).ok()) << "times: 1";
  int32_t size = 0;
  QByteArray bitmap;
  display.ReadDeviceLogoBmp(1, 1, size, bitmap);
  EXPECT_EQ(bitmap, QByteArray("\xa0\x0b", 2));

  struct Bad {
    const char* json;
    QString error;
  };
  // The parser's own text, in the language Qt speaks in this process (Chinese once an earlier
  // test loaded Qt's translations).
  QJsonParseError unterminated;
  // Parsing the same broken text directly gives the message to expect, so the check does not
  // depend on the language of the parser's messages.
  QJsonDocument::fromJson("{", &unterminated);
  // The three scripts fail at successive stages: no valid JSON, valid JSON without a rules array,
  // and a rule whose method is unknown. Rules are numbered from 1 in the messages.
  for (const Bad& b : {Bad{"{", unterminated.errorString()}, Bad{"{\"rules\": 3}", "no \"rules\" array"},
                Bad{"{\"rules\": [{\"method\": \"IDevControl.Nope\"}]}", "rule 1: unknown method \"IDevControl.Nope\""}}) {
    EXPECT_FALSE(server->LoadScript(b.json, &error)) << b.json;
    EXPECT_EQ(error, b.error) << b.json;
  }
  QTemporaryDir dir;
  const QString path = dir.filePath("script.json");
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // LoadScriptFile opens the same path.
  std::ofstream(path.toStdString()) << script.toStdString();
  EXPECT_TRUE(server->LoadScriptFile(path, &error));
  EXPECT_FALSE(server->LoadScriptFile(dir.filePath("missing.json"), &error));
}

// A script that misspells a key or gives a value of the wrong type is refused whole, naming the
// rule and the key, instead of answering calls in a way nobody wrote.
TEST_F(FakeServerTest, JsonScriptsRefuseUnknownKeysAndWrongTypes) {
  struct Bad {
    const char* rule;
    const char* error;
  };
  // Each row pairs one faulty rule with the exact message it must produce. The message names the
  // method once it is known, so the row whose method is a number has empty brackets, and nested
  // keys are written with a dot, as in "events.pos".
  const Bad table[] = {
      {R"({"method": "IDevControl.TestConnect", "raise": "x"})", R"(rule 2 (IDevControl.TestConnect): unknown key "raise")"},
      {R"({"method": 5})", R"(rule 2 (): "method" must be a text, not 5)"},
      {R"({"method": "IDevControl.TestConnect", "dev_id": "3"})",
       R"(rule 2 (IDevControl.TestConnect): "dev_id" must be a whole number, not a text)"},
      {R"({"method": "IDevControl.TestConnect", "dev_id": 1.5})",
       R"(rule 2 (IDevControl.TestConnect): "dev_id" must be a whole number, not 1.5)"},
      {R"({"method": "IDevControl.TestConnect", "code": true})",
       R"(rule 2 (IDevControl.TestConnect): "code" must be a whole number, not a boolean)"},
      {R"({"method": "IDevControl.TestConnect", "args": [3]})",
       R"(rule 2 (IDevControl.TestConnect): "args" must be an array of texts, not an array)"},
      {R"({"method": "IDevControl.TestConnect", "raised": 1})",
       R"(rule 2 (IDevControl.TestConnect): "raised" must be a text, not 1)"},
      {R"({"method": "IDevControl.TestConnect", "hresult": 5})",
       R"(rule 2 (IDevControl.TestConnect): "hresult" needs "raised")"},
      {R"({"method": "IDevControl.TestConnect", "raised": "x", "hresult": "80004005"})",
       R"(rule 2 (IDevControl.TestConnect): "hresult" must be a whole number or "0x" hex text, not a text)"},
      {R"({"method": "IDevControl.OpenDevice", "outs": {"out_verison": 4}})",
       R"(rule 2 (IDevControl.OpenDevice): "outs" names "out_verison", no out parameter of the method)"},
      {R"({"method": "IDevControl.OpenDevice", "outs": {"Dev_id": 4}})",
       R"(rule 2 (IDevControl.OpenDevice): "outs" names "Dev_id", no out parameter of the method)"},
      {R"({"method": "IDevControl.OpenDevice", "outs": {"out_text": 4}})",
       R"(rule 2 (IDevControl.OpenDevice): out "out_text" must be of type QString, not 4)"},
      {R"({"method": "IDevControl.OpenDevice", "outs": {"out_value1": "4"}})",
       R"(rule 2 (IDevControl.OpenDevice): out "out_value1" must be of type int32_t, not a text)"},
      {R"({"method": "IDevControl.ReadRingTime", "outs": {"out_rings": "0g"}})",
       R"(rule 2 (IDevControl.ReadRingTime): out "out_rings" must be of type QByteArray, not a text)"},
      {R"({"method": "IListControl.DownLoadNameList", "events": [{"id": 201, "pos": 1}]})",
       R"(rule 2 (IListControl.DownLoadNameList): unknown key "events.pos")"},
      {R"({"method": "IListControl.DownLoadNameList", "events": [{"id": 203}]})",
       R"(rule 2 (IListControl.DownLoadNameList): "events.id" must be 201 or 202, not 203)"},
      {R"({"method": "IDevControl.TestConnect", "times": -2})",
       R"(rule 2 (IDevControl.TestConnect): "times" must be a whole number from -1 on, not -2)"},
      {R"({"method": "IDevControl.TestConnect", "write_file": {"path": "a", "hex": "f"}})",
       R"(rule 2 (IDevControl.TestConnect): "write_file.hex" must be hex text)"},
      {R"({"method": "IDevControl.TestConnect", "write_file": {"path": "a"}})",
       R"(rule 2 (IDevControl.TestConnect): "write_file" needs one of "hex" and "text")"},
      {R"({"method": "IDevControl.TestConnect", "write_file": {"file": "a", "text": ""}})",
       R"(rule 2 (IDevControl.TestConnect): unknown key "write_file.file")"},
  };
  for (const Bad& b : table) {
    // The faulty rule is placed behind a valid CloseDevice rule. This is why the messages say
    // "rule 2", and it gives the end of the test a rule that must not survive the refusal.
    const QByteArray json = QByteArray(R"({"rules": [{"method": "IDevControl.CloseDevice"}, )") + b.rule + "]}";
    QString error;
    EXPECT_FALSE(server->LoadScript(json, &error)) << b.rule;
    EXPECT_EQ(error, QString::fromUtf8(b.error)) << b.rule;
  }
  QString error;
  EXPECT_FALSE(server->LoadScript(R"({"rules": [], "rule": []})", &error));
  EXPECT_EQ(error, R"(unknown key "rule")");

  // The valid CloseDevice rule in the refused scripts has no code. Getting 3 here means that none
  // of those copies stayed behind to answer the call first.
  server->ScriptCode("IDevControl.CloseDevice", 3);
  TDevControl dev(server->Factory());
  EXPECT_EQ(dev.CloseDevice(1).code(), 3) << "the first rule of a refused script was not kept";
}

// A raised call carries the rule's HRESULT, and the rule's action runs when it answers.
TEST_F(FakeServerTest, RaisedHresultAndOnCallAction) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString photo = dir.filePath("TEMP.JPG");
  // The raw string is split so that the temporary path can be put into the JSON. It goes in
  // unescaped, which works because Qt builds the path with forward slashes and JSON would need
  // escapes for backslashes.
  const QByteArray script = QByteArray(R"({"rules": [
    {"method": "IDevControl.TestConnect", "raised": "busy", "hresult": "0x80020009"},
    {"method": "IDevControl.CloseDevice", "raised": "gone", "hresult": -2147467259},
    {"method": "IPhotoControl.ReadPhotoData", "write_file": {"path": ")") + photo.toUtf8() + R"(", "hex": "ff d8 ff d9"}}
  ]})";
  QString error;
  ASSERT_TRUE(server->LoadScript(script, &error)) << error.toStdString();
  TDevControl dev(server->Factory());
  TPhotoControl camera(server->Factory());
  // 0x80020009 is above the largest int32_t, so the hex text must keep its 32 bits and come back
  // as the negative number -2147352567. The cast gives the expected side the same form.
  EXPECT_EQ(dev.TestConnect(1).code(), static_cast<int32_t>(0x80020009u));
  // This rule gives its HRESULT as a JSON number: -2147467259 has the same 32 bits as 0x80004005,
  // and kRaisedDefault is expected to equal it.
  EXPECT_EQ(dev.CloseDevice(1).code(), CallResult::kRaisedDefault);
  // The arguments do not mention the file; its path and bytes come from the rule's "write_file",
  // so the file must exist by the time the call returns.
  EXPECT_TRUE(camera.ReadPhotoData(1, 7, 4, 0).ok());
  QFile file(photo);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), QByteArray("\xff\xd8\xff\xd9", 4));

  server->ScriptRaised("IDevControl.OpenDevice", "denied", 1, static_cast<int32_t>(0x80070005u));
  QStringList seen;
  sim::ScriptRule rule;
  rule.method = "IDevControl.ReadDeviceSerial";
  rule.raised = true;
  // The lambda refers to the local seen, while the server that keeps the rule belongs to the
  // fixture and outlives this body. The rule may therefore answer only while the test body is
  // running.
  rule.on_call = [&](const sim::ServerCallRecord& call) {
    seen << call.Text();
    // Gives "5": TestConnect, CloseDevice, ReadPhotoData, OpenDevice and the call being answered.
    // The call is thus already in the log when its action runs.
    seen << QString::number(server->Calls().size());  // the server can be used from the action
  };
  server->Script(rule);
  int32_t a = 0, b = 0, serial = 0;
  double version = 0;
  QString text;
  EXPECT_EQ(dev.OpenDevice(1, a, version, b, text).code(), static_cast<int32_t>(0x80070005u));
  EXPECT_TRUE(dev.ReadDeviceSerial(4, serial).raised());
  EXPECT_EQ(seen, (QStringList{"IDevControl.ReadDeviceSerial(4)", "5"})) << "raised calls run the action too";
}

}  // namespace
}  // namespace qv::controls

namespace qv::controls {
namespace {

// A write changes what it carries; what the device reports beyond that (a format's length, a
// card-result value, a card format's result) stays as the script gives it.
TEST_F(FakeServerTest, WritesKeepWhatTheyDoNotCarry) {
  TDataControl data(server->Factory());
  TListControl list(server->Factory(), nullptr);
  TDisplayControl display(server->Factory());
  TMealControl meal(server->Factory());
  QString error;
  // The rules give the device's state before any write. A later write replaces just the outs it
  // carries, so the length 32 stays while the format "06 03 00 " gives way to "06 05 00 ".
  ASSERT_TRUE(server->LoadScript(R"({"rules": [
    {"method": "IDataControl.ReadRecordSaveFormat", "outs": {"out_length": 32, "out_format": "06 03 00 "}},
    {"method": "IDataControl.ReadRecordReturnFormat", "outs": {"out_length": 24, "out_format": "01 03 00 "}},
    {"method": "IListControl.ReadListCardSaveFormat", "outs": {"out_length": 40, "out_format": "10 11 00 "}},
    {"method": "IDisplayControl.ReadCardResult", "outs": {"out_value": 8, "out_text": "old"}},
    {"method": "IMealControl.ReadCardFormatParam", "args": ["5", "2"], "outs": {"out_result": 3, "out_bitmap": 1}}
  ]})", &error)) << error.toStdString();
  ASSERT_TRUE(data.SetRecordSaveFormat(5, "06 05 00 ").ok());
  ASSERT_TRUE(data.SetRecordReturnFormat(5, "02 05 00 ").ok());
  ASSERT_TRUE(list.SetListCardSaveFormat(5, "10 52 00 ").ok());
  ASSERT_TRUE(display.SetCardResult(5, "new").ok());
  // After the device and the item number 2, the six values are 4, 9, 1, 2, 3, 0. The read gives
  // them back behind the scripted result 3, so the written 4 wins over the scripted bitmap of 1.
  ASSERT_TRUE(meal.SetCardFormatParam(5, 2, 4, 9, 1, 2, 3, 0).ok());

  struct Read {
    const char* what;
    std::function<QString()> read;
    QString expected;
  };
  // The lambdas hold references to the wrappers above and run in the loop below, while those still
  // exist. Joining the outs into one text lets a single comparison cover methods with different
  // signatures.
  const Read reads[] = {
      {"record save format", [&] { int32_t n = 0; QString f; data.ReadRecordSaveFormat(5, n, f); return QString::number(n) + " " + f; }, "32 06 05 00 "},
      {"record return format", [&] { int32_t n = 0; QString f; data.ReadRecordReturnFormat(5, n, f); return QString::number(n) + " " + f; }, "24 02 05 00 "},
      {"list format", [&] { int32_t n = 0; QString f; list.ReadListCardSaveFormat(5, n, f); return QString::number(n) + " " + f; }, "40 10 52 00 "},
      {"card result", [&] { int32_t v = 0; QString t; display.ReadCardResult(5, v, t); return QString::number(v) + " " + t; }, "8 new"},
      {"card format", [&] {
         // x starts at -1 because the value written for it is 0; starting from 0, a missing out
         // would go unnoticed.
         int32_t r = 0, b = 0, p = 0, st = 0, c = 0, t = 0, x = -1;
         meal.ReadCardFormatParam(5, 2, r, b, p, st, c, t, x);
         return QStringLiteral("%1 %2 %3 %4 %5 %6 %7").arg(r).arg(b).arg(p).arg(st).arg(c).arg(t).arg(x); }, "3 4 9 1 2 3 0"},
  };
  for (const Read& r : reads) EXPECT_EQ(r.read(), r.expected) << r.what;

  // Drops the stored writes but not the rules, so the next read shows the scripted format again.
  server->ClearStoredValues();
  int32_t n = 0;
  QString format;
  data.ReadRecordSaveFormat(5, n, format);
  EXPECT_EQ(format, "06 03 00 ") << "forgotten writes give the script's values again";
}

TEST_F(FakeServerTest, NameListLinesAreReadBackByPages) {
  TListControl list(server->Factory(), nullptr);
  QStringList lines;
  for (int i = 1; i <= 20; ++i) lines << QStringLiteral("[ListType]=[1],[CardNo]=[%1]").arg(1000 + i);
  // The first batch ends with a line break and the second does not. Both must store exactly their
  // lines, with no empty one added, and the second batch is appended to the first.
  ASSERT_TRUE(list.DownLoadNameListByString(3, 12, lines.mid(0, 12).join("\r\n") + "\r\n").ok());
  ASSERT_TRUE(list.DownLoadNameListByString(3, 8, lines.mid(12).join("\r\n")).ok());
  // Two lines are sent with a count of 1, so just the one for card 9 is kept and the list holds 12
  // + 8 + 1 = 21 lines.
  ASSERT_TRUE(list.DownLoadNameListByString(3, 1, "[ListType]=[1],[CardNo]=[9]\r\n[ListType]=[1],[CardNo]=[10]").ok());
  lines << "[ListType]=[1],[CardNo]=[9]";
  EXPECT_EQ(server->StoredNameListLines(3), lines) << "a count below the lines sent keeps that many";

  struct Page {
    int32_t start;
    int32_t asked;
    int32_t count;
  };
  for (Page p : {Page{0, 16, 16}, Page{16, 16, 5}, Page{21, 16, 0}, Page{40, 16, 0}, Page{-3, 2, 2}, Page{4, 0, 0}}) {
    QString text = "old";
    // count goes both ways: it carries the number of lines asked for and returns the number
    // delivered, so it must be set again before each call.
    int32_t count = p.asked;
    ASSERT_TRUE(list.ReadDeviceNameListByString(3, p.start, text, count).ok());
    EXPECT_EQ(count, p.count) << p.start;
    // For an empty page the expected text is empty as well, so the "old" put in before the call
    // must have been overwritten.
    EXPECT_EQ(text, lines.mid(std::max(0, p.start), p.count).join("\r\n")) << p.start;
  }
  QString text;
  int32_t count = 16;
  list.ReadDeviceNameListByString(4, 0, text, count);
  EXPECT_EQ(count, 0) << "another device has its own list";
  ASSERT_TRUE(list.ClearAllNamelist(3).ok());
  EXPECT_TRUE(server->StoredNameListLines(3).isEmpty());
}

TEST_F(FakeServerTest, ConsumptionPoliciesFollowTheChanges) {
  TMealControl meal(server->Factory());
  int32_t a = -1, b = -1;
  // Returns just the result code; a and b are captured by reference, so the outs of the latest
  // change can be checked afterwards.
  auto change = [&](const char* text) { return meal.SetConsumeStrategy(6, QString::fromLatin1(text), a, b).code(); };
  EXPECT_EQ(change("<Add><CustomCode 1><UseRange 7><BeginTime 0800><EndTime 0900><Discount 90><Finish>"), 0);
  EXPECT_EQ(a, 0);
  EXPECT_EQ(change("<Add><CustomCode 2><UseRange 7><MinLimit 500><Finish>"), 0);
  EXPECT_EQ(change("<Add><CustomCode 3><UseRange 7><Roundto 0><Finish>"), 0);
  EXPECT_EQ(change("<Edit><CustomCode 2><UseRange 7><MinLimit 700><MaxAmount 2000><Finish>"), 0);
  EXPECT_EQ(change("<Edit><CustomCode 3><UseRange 7><Finish>"), 0) << "an edit without rule tags deletes";
  // An unknown command and a text without tags both return 1 and change nothing: policy 1 is still
  // complete in the read below.
  EXPECT_EQ(change("<Remove><CustomCode 1><UseRange 7><Finish>"), 1);
  EXPECT_EQ(change("no tags"), 1);
  int32_t v1 = 0, v2 = 0;
  QString policies;
  // The read joins the policies with a carriage return and leaves out the UseRange tag they were
  // added with. Policy 3 is missing because its edit carried no rule tags.
  ASSERT_TRUE(meal.ReadConsumeStrategy(6, 0, 0, 255, v1, v2, policies).ok());
  EXPECT_EQ(policies, "<CustomCode 1><BeginTime 0800><EndTime 0900><Discount 90>\r"
                      "<CustomCode 2><MinLimit 700><MaxAmount 2000>");
  EXPECT_EQ(change("<DeleteAll><CustomCode 0><UseRange 7><Finish>"), 0);
  EXPECT_TRUE(server->ConsumePolicies(6).isEmpty());
}

// GetLineValue answers as the device API's list lookup: keys in any letter case, the last match,
// an empty value, texts in GBK cut at 1,023 bytes.
TEST_F(FakeServerTest, GetLineValueAnswersAsTheDeviceApi) {
  TDataControl data(server->Factory());
  struct Row {
    QString line;
    QString key;
    QString value;
    bool present;
  };
  // The value is ASCII, one byte per character in GBK, so the limit of 1,023 bytes leaves exactly
  // 1,023 of the 1,100 characters.
  const QString long_value(1100, QLatin1Char('x'));
  const Row rows[] = {
      {"[ListType]=[1],[CardNo]=[12345],[Name]=[张三]", "cardno", "12345", true},
      {"[ListType]=[1],[CardNo]=[12345],[Name]=[张三]", "Name", "张三", true},
      {"[MaxTotal]=[100],[White]=[5],[white]=[7]", "WHITE", "7", true},
      {"[Black]=[],[White]=[5]", "Black", "", true},
      {"[White]=[5]", "Charge", "", false},
      {"", "White", "", false},
      {"[Memo]=[" + long_value + "]", "Memo", long_value.left(1023), true},
  };
  for (const Row& r : rows) {
    QString value = "old";
    // Starts as the opposite of the expected flag, so a call that fails to write it is caught. The
    // flag is what tells an empty value from a missing key, since both give an empty text and an
    // ok result.
    bool present = !r.present;
    ASSERT_TRUE(data.GetLineValue(r.line, r.key, value, present).ok());
    EXPECT_EQ(value, r.value) << r.line.left(40).toStdString() << " " << r.key.toStdString();
    EXPECT_EQ(present, r.present) << r.line.left(40).toStdString() << " " << r.key.toStdString();
  }
}

TEST_F(FakeServerTest, DeviceTableRecords) {
  // 30 characters take 60 bytes, more than the 47-byte name field. With one byte kept for the NUL,
  // 46 remain, which is 23 whole characters.
  const QString long_name = QString(30, QChar(0x95E8));  // 门, two GBK bytes each
  server->SetDevices({{1, QStringLiteral("前门")}, {70000, long_name}, {-2, QString()}});
  TDevControl dev(server->Factory());
  QByteArray table;
  int32_t count = 0;
  ASSERT_TRUE(dev.GetDeviceList(table, count).ok());
  ASSERT_EQ(count, 3);
  ASSERT_EQ(table.size(), 3 * kDeviceRecordSize);
  EXPECT_EQ(table.mid(kDeviceRecordNameOffset, 5), QByteArray("\xc7\xb0\xc3\xc5\0", 5)) << "GBK at byte 44";
  // 70000 is 0x00011170, stored with the lowest byte first as 70 11 01 00. The offset is not a
  // multiple of four, so the id is not aligned within the record.
  EXPECT_EQ(table.mid(kDeviceRecordSize + kDeviceRecordIdOffset, 4), QByteArray("\x70\x11\x01\x00", 4)) << "id at 91";
  const auto entries = ReadDeviceTable(table, count);
  ASSERT_EQ(entries.size(), 3u);
  EXPECT_EQ(entries[0], (DeviceTableEntry{1, QStringLiteral("前门")}));
  EXPECT_EQ(entries[1].dev_id, 70000);
  EXPECT_EQ(entries[1].name, long_name.left(23)) << "46 bytes and the NUL fit the field";
  EXPECT_EQ(entries[2], (DeviceTableEntry{-2, QString()}));

  // Reads stay within the bytes, the count and the 256 records.
  EXPECT_EQ(ReadDeviceTable(table.left(2 * kDeviceRecordSize - 1), 3).size(), 1u);
  EXPECT_TRUE(ReadDeviceTable(table, -1).empty());
  // The buffer really holds 300 records, so it is the limit on records and not the size of the
  // data that brings the result down to 256.
  EXPECT_EQ(ReadDeviceTable(QByteArray(300 * kDeviceRecordSize, '\0'), 300).size(), 256u);
  EXPECT_FALSE(ReadDeviceRecord(table, 3));
  EXPECT_FALSE(ReadDeviceRecord(table, -1));
  // Multiplying this index by the record size would not fit an int, so the bounds check must not
  // rely on that product.
  EXPECT_FALSE(ReadDeviceRecord(table, std::numeric_limits<int>::max())) << "no overflow past the last index";
  QByteArray full = MakeDeviceRecord({5, {}});
  // Fills the name field up to its last byte, leaving no NUL. A reader that looked for the
  // terminator alone would run on into the id bytes.
  full.replace(kDeviceRecordNameOffset, kDeviceRecordNameBytes, QByteArray(kDeviceRecordNameBytes, 'A'));
  EXPECT_EQ(ReadDeviceRecord(full, 0)->name, QString(kDeviceRecordNameBytes, QLatin1Char('A')))
      << "a name without its NUL ends at the id field";
  EXPECT_EQ(ReadDeviceRecord(full, 0)->dev_id, 5);

  QString error;
  // A script's "devices" replace the list set earlier: the table read next holds device 9 and none
  // of the three records from before.
  ASSERT_TRUE(server->LoadScript(R"({"rules": [], "devices": [{"dev_id": 9, "name": "后门"}]})", &error));
  dev.GetDeviceList(table, count);
  EXPECT_EQ(ReadDeviceTable(table, count), (std::vector<DeviceTableEntry>{{9, QStringLiteral("后门")}}));
  EXPECT_FALSE(server->LoadScript(R"({"rules": [], "devices": [{"id": 9, "name": "x"}]})", &error));
  EXPECT_EQ(error, R"(device 1: unknown key "id")");
  EXPECT_FALSE(server->LoadScript(R"({"rules": [], "devices": [{"dev_id": "9", "name": "x"}]})", &error));
}

}  // namespace
}  // namespace qv::controls
