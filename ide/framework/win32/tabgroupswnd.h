// The MDI area's tab groups on screen: one tab strip window per group
// above its documents, tabs in slanted, coloured notebook style with a
// close button on the active tab and the document list at the right end;
// tabs dragged into new or other groups; the tab menu on a right click.
// The MDI children fill their group's area without frames of their own and
// only the active one of each group is shown. The rules are TabGroups'.
#pragma once

#ifndef UNICODE
#define UNICODE
#endif
#include <windows.h>

#include <map>
#include <string>
#include <vector>

#include "ide/framework/tabgroups.h"

namespace zfw {

class CMDIFrameWndEx;
class CMDIChildWnd;

class CMDITabGroups {
 public:
  explicit CMDITabGroups(CMDIFrameWndEx* frame);
  ~CMDITabGroups();
  CMDITabGroups(const CMDITabGroups&) = delete;
  CMDITabGroups& operator=(const CMDITabGroups&) = delete;

  // The frame's hooks.
  void OnChildActivated(CMDIChildWnd* child);
  void OnChildDestroyed(CMDIChildWnd* child);
  // Places the strips and the documents inside the MDI client.
  void Layout();
  // Redraws the strips whose tab texts changed (titles, modified marks).
  void RefreshTitles();

  // Esc while a tab is pressed or dragged: the drag ends with nothing
  // moved (true when one was under way).
  bool CancelDrag();

  // Brings a document forward in its group and activates it.
  void Activate(CMDIChildWnd* child);
  const TabGroups& Model() const { return model_; }
  CMDIChildWnd* ChildOf(int doc) const;
  int DocOf(const CMDIChildWnd* child) const;
  std::wstring TabText(int doc) const;
  // The strip window of a group and the layout in MDI-client coordinates.
  HWND StripOf(int group) const;
  std::vector<GroupLayout> CurrentLayout() const;
  // A point of the MDI client in a group's strip's client coordinates.
  POINT ToStrip(int group, POINT mdi) const;

  // The texts of the menu offered when a tab is let go in its own group.
  static constexpr UINT kNewHorizontal = 0xEB01, kNewVertical = 0xEB02, kMoveNext = 0xEB03, kMovePrevious = 0xEB04;

 private:
  static LRESULT CALLBACK StripProc(HWND hwnd, UINT msg, WPARAM w, LPARAM l);
  LRESULT OnStripMessage(HWND strip, UINT msg, WPARAM w, LPARAM l);
  void Paint(HWND strip, int group);
  int GroupOfStrip(HWND strip) const;
  POINT ToMdi(HWND strip, LPARAM l) const;
  int TabWidth(int doc) const;
  void ActivateDoc(int doc);
  void ShowDocumentList(HWND strip, int group);
  void EndDrag(HWND strip, POINT mdi);
  void SyncStrips();
  // The outline of where a dragged tab would go (null hides it).
  void ShowDropMark(const Rect* mdi);

  CMDIFrameWndEx* frame_;
  TabGroups model_;
  std::map<int, CMDIChildWnd*> docs_;
  int nextDoc_ = 1;
  int activeDoc_ = -1, previousDoc_ = -1;  // the frame's active document and the one before
  std::vector<HWND> strips_;
  std::vector<std::wstring> painted_;  // the tab texts each strip last drew
  HFONT font_ = nullptr, bold_ = nullptr;
  // A tab pressed with the left button, and whether it is being dragged.
  int pressDoc_ = -1;
  bool pressClose_ = false;
  bool dragging_ = false;
  POINT pressAt_ = {};
  HWND mark_[4] = {};  // the outline's four edges
};

}  // namespace zfw
