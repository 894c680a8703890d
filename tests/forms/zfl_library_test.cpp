// The form library as its callers see it: loaded by name from ZML's
// folder, its nine parser functions bound with the port layer's module
// loading.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "ide/designer/model/form_nodes.h"
#include "ide/zfl/zfl.h"
#include "port/fs.h"
#include "port/port.h"

namespace fs = std::filesystem;

namespace {

// Loads the form library from the folder that holds ZML and checks its exported functions through
// plain function pointers. SetUp opens the module and binds the pointers, each test drives them in
// one caller's order, and TearDown closes the module. The parse result lives in the library
// between calls: a parse fills it, the tree and text getters read it, and the clear call drops it.
class ZflLibrary : public ::testing::Test {
 protected:
  void SetUp() override {
    std::u16string path =
        port::FromUtf8(fs::path(ZML_PROGRAM).parent_path().string()) + u"/" + port::ModuleFileName(u"zfl");
    module_ = port::OpenModule(path);
    ASSERT_NE(nullptr, module_);
    init_ = Bind<ZFDefaultInitFn>("ZFDefaultInit");
    noSearch_ = Bind<ZFSetNoSearchFunctionFn>("ZFSetNoSearchFunction");
    absolute_ = Bind<ZFSetAbsolutePathTypeFn>("ZFSetAbsolutePathType");
    parse_ = Bind<ZFParseFn>("ZFParse");
    parseString_ = Bind<ZFParseStringFn>("ZFParseString");
    text_ = Bind<ZFGetParseTextFn>("ZFGetParseText");
    free_ = Bind<ZFFreeMemFn>("ZFFreeMem");
    root_ = Bind<ZFGetCodeRootNodeFn>("ZFGetCodeRootNode");
    clear_ = Bind<ZFClearFn>("ZFClear");
  }
  void TearDown() override {
    // TearDown also runs after the fatal assertion in SetUp, when there is no module to close.
    if (module_) port::CloseModule(module_);
  }
  template <class F>
  F Bind(const char* name) {
    auto f = reinterpret_cast<F>(port::FindModuleSymbol(module_, name));
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which a function
    // returning F can't do. The name in the message tells which export is missing.
    EXPECT_NE(nullptr, f) << name;
    return f;
  }

  void* module_ = nullptr;
  ZFDefaultInitFn init_ = nullptr;
  ZFSetNoSearchFunctionFn noSearch_ = nullptr;
  ZFSetAbsolutePathTypeFn absolute_ = nullptr;
  ZFParseFn parse_ = nullptr;
  ZFParseStringFn parseString_ = nullptr;
  ZFGetParseTextFn text_ = nullptr;
  ZFFreeMemFn free_ = nullptr;
  ZFGetCodeRootNodeFn root_ = nullptr;
  ZFClearFn clear_ = nullptr;
};

// The designer's order of calls on a form file.
TEST_F(ZflLibrary, ParseFileAndReadTheTree) {
  fs::path dir = fs::current_path() / "scratch_library";
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string file = (dir / "f.zfl").string();
  port::WriteWholeFile(port::FromUtf8(file),
                       port::ToGbk(u"<LanguageType = 2>\r\n窗口 w<类型=3,图标=\"i.ico\">\r\n{\r\n"
                                   u"    事件映射<0x00000001,创建>\r\n    层 第一层\r\n    {\r\n"
                                   u"        控件 b<类型=3,标题=\"确定\">\r\n    }\r\n}"));
  ASSERT_TRUE(init_(-1));
  noSearch_(1);
  absolute_(1);
  // The parser takes a narrow path in the system code page, while the file's content was written
  // as GBK.
  std::string narrow = port::ToSystemCodePage(port::FromUtf8(file));
  ASSERT_TRUE(parse_(narrow.c_str(), 1));
  auto* root = static_cast<CTreeNode*>(root_());
  ASSERT_NE(nullptr, root);
  // The casts go by position in the tree: root, window, layer, control. The kind checks that
  // follow confirm the first two.
  auto* w = static_cast<CWndNode*>(root->firstChild);
  ASSERT_NE(nullptr, w);
  EXPECT_EQ(kFormNodeWindow, w->kind);
  EXPECT_EQ(3, w->windowType);
  // The form says only i.ico; the path comes back joined to the form's own folder, though no such
  // icon exists there.
  EXPECT_EQ((dir / "i.ico").string(), port::ToUtf8(w->icon.GetText()));
  ASSERT_NE(nullptr, w->events);
  EXPECT_EQ(1, w->events->code);
  auto* layer = static_cast<CLayerNode*>(w->firstChild);
  ASSERT_NE(nullptr, layer);
  EXPECT_EQ(kFormNodeLayer, layer->kind);
  auto* b = static_cast<CControlNode*>(layer->firstChild);
  ASSERT_NE(nullptr, b);
  EXPECT_EQ("确定", port::ToUtf8(b->caption.GetText()));
  EXPECT_NE(nullptr, b->kindBlock);
  // w, layer and b point into the library's tree, so they are not used past this call.
  clear_();
  EXPECT_EQ(nullptr, root_());
  EXPECT_EQ(nullptr, text_());
  EXPECT_FALSE(parse_((dir / "missing.zfl").string().c_str(), 1));
}

// ZML's order of calls on a form block's text.
TEST_F(ZflLibrary, ParseStringAnswersTheCanonicalText) {
  ASSERT_TRUE(init_(-1));
  // Inside a quoted value a doubled quote stands for one, so this caption reads a"b.
  std::string text = port::ToSystemCodePage(u"窗口 w<类型=2,标题=\"a\"\"b\">{}");
  ASSERT_TRUE(parseString_(text.c_str(), "/src/main.zmp", 2, 7, 1));
  char* answer = text_();
  ASSERT_NE(nullptr, answer);
  // The answer is more than an echo: the language line, the unset attributes and a first layer are
  // added, and the caption's quote is doubled again.
  EXPECT_EQ("<LanguageType = 2>\r\n窗口 w<类型=2/*重叠式窗口*/,标题=\"a\"\"b\",边框=1,客户区风格=0,背景类型=0,坐标X=100,"
            "坐标Y=100,宽度=500,高度=400>\r\n{\r\n    层 第一层\r\n    {\r\n    }\r\n}",
            port::ToUtf8(port::FromSystemCodePage(answer)));
  // The caller hands the text back through the library's own free function, before the clear.
  free_(answer);
  clear_();
  EXPECT_FALSE(parseString_("窗口", "/src/main.zmp", 2, 7, 1));
  EXPECT_EQ(nullptr, text_());
  EXPECT_FALSE(parseString_("", "/src/main.zmp", 3, 1, 1));  // only language type 2 is known
  EXPECT_FALSE(parseString_(nullptr, "/src/main.zmp", 2, 1, 1));
}

}  // namespace
