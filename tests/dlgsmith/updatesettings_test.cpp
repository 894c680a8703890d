// The update source in the settings file: empty in the shipped file, kept
// through a save, left alone by a file without it.
#include <gtest/gtest.h>

#include <string>

#include "dlgsmith/model/options.h"
#include "dlgsmith/shell/settings.h"
#include "dlgsmith/shell/updatesettings.h"
#include "port/fs.h"
#include "port/port.h"

using namespace dlg;

namespace {

struct Guard {
  Settings saved = GetSettings();
  UpdateSource source = GetUpdateSource();
  ~Guard() {
    GetSettings() = saved;
    GetUpdateSource() = source;
  }
};

bool Load(const std::string& xml) {
  std::u16string path = port::FullPath(u"updatesettings_test.xml");
  port::WriteWholeFile(path, xml);
  return LoadSettingsFrom(path);
}

}  // namespace

TEST(UpdateSettings, ShippedFileIsInert) {
  Guard guard;
  GetUpdateSource() = {u"https://stale.example/", "04"};
  ASSERT_TRUE(LoadSettingsFrom(port::FromUtf8(DLG_SOURCE "/Dlgsmith.xml")));
  EXPECT_TRUE(GetUpdateSource().address.empty());
  EXPECT_TRUE(GetUpdateSource().publicKey.empty());
  EXPECT_FALSE(UpdateSourceUsable(GetUpdateSource()));
}

TEST(UpdateSettings, ReadWriteKeep) {
  Guard guard;
  GetUpdateSource() = {};
  ASSERT_TRUE(Load("<config><update address=\"https://upd.example/dlg/\" publicKey=\"04ab\"/></config>"));
  EXPECT_EQ(GetUpdateSource().address, u"https://upd.example/dlg/");
  EXPECT_EQ(GetUpdateSource().publicKey, "04ab");
  // A file without the element leaves it; one with a lone attribute empties the other.
  ASSERT_TRUE(Load("<config><autoCheckUpdate value=\"false\"/></config>"));
  EXPECT_EQ(GetUpdateSource().publicKey, "04ab");
  ASSERT_TRUE(Load("<config><update address=\"https://other.example/\"/></config>"));
  EXPECT_EQ(GetUpdateSource().address, u"https://other.example/");
  EXPECT_TRUE(GetUpdateSource().publicKey.empty());
  // Saving the options keeps the source.
  GetUpdateSource() = {u"https://upd.example/\u4e2d/", "04cd"};
  std::u16string path = port::FullPath(u"updatesettings_saved.xml");
  ASSERT_TRUE(SaveSettingsTo(path));
  GetUpdateSource() = {};
  ASSERT_TRUE(LoadSettingsFrom(path));
  EXPECT_EQ(GetUpdateSource().address, u"https://upd.example/\u4e2d/");
  EXPECT_EQ(GetUpdateSource().publicKey, "04cd");
}
