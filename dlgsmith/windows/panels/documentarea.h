// The document area: a strip of tabs, one per open editor, above the
// current editor's window, with Left, Right and Close buttons in its top
// right corner. It lives in the "MyMDIClient" window and is hidden while
// no tab is open. The tab geometry is TabStripModel's.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dlgsmith/shell/tabstrip.h"
#include "dlgsmith/windows/kit/window.h"

namespace dlg {

class Resource;
class ResourceWindow;

class DocumentArea : public kit::Window {
 public:
  // Finds a resource's editor (null when it has none open).
  using EditorLookup = std::function<ResourceWindow*(const Resource*)>;
  // Called after an editor's tab closed: the owner deletes the editor.
  using EditorClosed = std::function<void(ResourceWindow*)>;

  bool CreateArea(HWND client, EditorLookup lookup, EditorClosed closed);
  // Adds or selects the editor's tab and shows the area; the previous
  // current editor is hidden. False when no tab could be added.
  bool ShowDocument(ResourceWindow* editor);
  void SetTabTitle(const Resource* resource, const std::u16string& title);
  // Closes the resource's tab (the current one for null); false when the
  // user cancelled the save question.
  bool CloseTab(const Resource* resource);
  // Closes every tab; false when cancelled.
  bool CloseAll();
  // Places an editor window below the tab strip.
  void Fit(HWND window);
  ResourceWindow* CurrentEditor() const;
  const TabStripModel& Tabs() const { return tabs_; }
  void RepaintTabs();
  // Presses and releases the corner button 0 Left, 1 Right, 2 Close (for
  // the test hook); ticks times for the scroll buttons.
  void PressButton(int button, int ticks);
  // Clicks a tab, or its close mark.
  void ClickTab(int index, bool onClose);
  std::string Dump() const;
  // A double click on the strip hides or shows the panels.
  void SetPanelToggle(std::function<void()> toggle) { togglePanels_ = std::move(toggle); }
  // The tab context menu of a tab: "Close this resource" (10000), "Close
  // all resources" (10001) and "Resource Preview" (42012); the caller
  // destroys it.
  HMENU BuildTabMenu(int index) const;
  // Runs a choice of that menu for the tab.
  void RunTabCommand(int index, int command);
  // Takes the place of starting a program (Explorer) for the test hook:
  // told the program's path and the whole command line.
  using Launcher = std::function<void(const std::u16string& program, const std::u16string& commandLine)>;
  void SetLauncher(Launcher launcher) { launcher_ = std::move(launcher); }

  LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  class TabWindow : public kit::Window {
   public:
    explicit TabWindow(DocumentArea* area) : area_(area) {}
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) override;

   private:
    DocumentArea* area_;
  };
  friend class TabWindow;
  void SwitchTo(int index);
  void PlaceTabWindow();
  void PaintTabs(HDC dc, int width);
  void PaintArea(HDC dc);
  int MeasureTitle(const std::u16string& title);
  int ButtonAt(int x, int y) const;
  RECT ButtonRect(int button) const;
  ResourceWindow* EditorAt(int index) const;
  void CloseAt(int index);
  // The tab menu's Save As file; false when cancelled.
  bool AskExportFile(std::u16string& path);
  static std::u16string FullPathOf(const std::u16string& path);
  void CopyTextToClipboard(const std::u16string& text);
  void OpenContainingFolder(const std::u16string& path);

  TabStripModel tabs_;
  TabWindow tabWindow_{this};
  kit::Window container_;
  EditorLookup lookup_;
  EditorClosed closed_;
  std::function<void()> togglePanels_;
  Launcher launcher_;
  int width_ = 0, height_ = 0;
  int hovered_ = -1, pressed_ = -1;
  int hotTab_ = -1, pressedClose_ = -1;
};

}  // namespace dlg
