// A context menu as CEF hands it to the client: its params (valid during
// the handler's calls only, as CefContextMenuParamsImpl) and its model, made
// as CEF's menu manager makes its default one (libcef/browser/menu_manager.cc).
#ifndef CEF_STANDIN_SRC_CONTEXT_MENU_H_
#define CEF_STANDIN_SRC_CONTEXT_MENU_H_

#include <string>
#include <vector>

#include "chromium_page.h"
#include "include/cef_context_menu_handler.h"
#include "include/cef_menu_model.h"

namespace standin {

class ContextMenuParams : public CefContextMenuParams {
 public:
  ContextMenuParams(ContextMenuInfo info, std::string page_url)
      : info_(std::move(info)), page_url_(std::move(page_url)) {}

  // The handler's call has returned.
  void Detach() { valid_ = false; }

  // CefContextMenuParams methods:
  int GetXCoord() override { return valid_ ? info_.x : 0; }
  int GetYCoord() override { return valid_ ? info_.y : 0; }
  TypeFlags GetTypeFlags() override;
  CefString GetLinkUrl() override { return Text(info_.link_url); }
  CefString GetUnfilteredLinkUrl() override { return Text(info_.unfiltered_link_url); }
  CefString GetSourceUrl() override { return Text(info_.source_url); }
  bool HasImageContents() override { return !valid_ || info_.has_image_contents; }
  CefString GetTitleText() override { return Text(info_.title_text); }
  CefString GetPageUrl() override { return Text(page_url_); }
  CefString GetFrameUrl() override { return Text(info_.frame_url); }
  CefString GetFrameCharset() override { return Text(info_.frame_charset); }
  MediaType GetMediaType() override {
    return valid_ ? static_cast<MediaType>(info_.media_type) : CM_MEDIATYPE_NONE;
  }
  MediaStateFlags GetMediaStateFlags() override {
    return valid_ ? static_cast<MediaStateFlags>(info_.media_flags) : CM_MEDIAFLAG_NONE;
  }
  CefString GetSelectionText() override { return Text(info_.selection_text); }
  // The stand-in checks no spelling.
  CefString GetMisspelledWord() override { return CefString(); }
  bool GetDictionarySuggestions(std::vector<CefString>& suggestions) override {
    suggestions.clear();
    return false;
  }
  bool IsEditable() override { return valid_ && info_.editable; }
  bool IsSpellCheckEnabled() override { return valid_ && info_.spellcheck; }
  EditStateFlags GetEditStateFlags() override {
    return valid_ ? static_cast<EditStateFlags>(info_.edit_flags) : CM_EDITFLAG_NONE;
  }
  bool IsCustomMenu() override { return false; }

 private:
  CefString Text(const std::string& text) const { return valid_ ? text : std::string(); }

  const ContextMenuInfo info_;
  const std::string page_url_;
  bool valid_ = true;  // UI thread, where handlers are called.

  IMPLEMENT_REFCOUNTING(ContextMenuParams);
};

class MenuModel : public CefMenuModel {
 public:
  // CEF's default menu for |info|.
  static CefRefPtr<MenuModel> Default(const ContextMenuInfo& info,
                                      bool can_go_back,
                                      bool can_go_forward);

  // CefMenuModel methods:
  bool IsSubMenu() override { return false; }
  bool Clear() override;
  size_t GetCount() override { return items_.size(); }
  bool AddSeparator() override;
  bool AddItem(int command_id, const CefString& label) override;
  bool AddCheckItem(int command_id, const CefString& label) override;
  bool AddRadioItem(int command_id, const CefString& label, int group_id) override;
  bool InsertItemAt(size_t index, int command_id, const CefString& label) override;
  bool Remove(int command_id) override;
  bool RemoveAt(size_t index) override;
  int GetIndexOf(int command_id) override;
  int GetCommandIdAt(size_t index) override;
  CefString GetLabel(int command_id) override { return GetLabelAt(IndexOf(command_id)); }
  CefString GetLabelAt(size_t index) override;
  bool SetLabel(int command_id, const CefString& label) override;
  MenuItemType GetType(int command_id) override { return GetTypeAt(IndexOf(command_id)); }
  MenuItemType GetTypeAt(size_t index) override;
  bool IsVisible(int command_id) override { return IsVisibleAt(IndexOf(command_id)); }
  bool IsVisibleAt(size_t index) override;
  bool SetVisible(int command_id, bool visible) override;
  bool IsEnabled(int command_id) override { return IsEnabledAt(IndexOf(command_id)); }
  bool IsEnabledAt(size_t index) override;
  bool SetEnabled(int command_id, bool enabled) override;
  bool IsChecked(int command_id) override { return IsCheckedAt(IndexOf(command_id)); }
  bool IsCheckedAt(size_t index) override;
  bool SetChecked(int command_id, bool checked) override;

 private:
  struct Item {
    int command_id;
    MenuItemType type;
    std::string label;
    int group_id = -1;
    bool enabled = true;
    bool visible = true;
    bool checked = false;
  };

  // The item's index, or one past the last for none.
  size_t IndexOf(int command_id) const;
  Item* At(size_t index) { return index < items_.size() ? &items_[index] : nullptr; }

  std::vector<Item> items_;

  IMPLEMENT_REFCOUNTING(MenuModel);
};

}  // namespace standin

#endif  // CEF_STANDIN_SRC_CONTEXT_MENU_H_
