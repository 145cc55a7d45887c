#include "context_menu.h"

namespace standin {

CefContextMenuParams::TypeFlags ContextMenuParams::GetTypeFlags() {
  if (!valid_)
    return CM_TYPEFLAG_NONE;
  // As CefContextMenuParamsImpl derives them (context_menu_params_impl.cc).
  int flags = CM_TYPEFLAG_PAGE;
  if (!info_.frame_url.empty())
    flags |= CM_TYPEFLAG_FRAME;
  if (!info_.link_url.empty())
    flags |= CM_TYPEFLAG_LINK;
  if (info_.media_type != CM_MEDIATYPE_NONE)
    flags |= CM_TYPEFLAG_MEDIA;
  if (!info_.selection_text.empty())
    flags |= CM_TYPEFLAG_SELECTION;
  if (info_.editable)
    flags |= CM_TYPEFLAG_EDITABLE;
  return static_cast<TypeFlags>(flags);
}

CefRefPtr<MenuModel> MenuModel::Default(const ContextMenuInfo& info,
                                        bool can_go_back,
                                        bool can_go_forward) {
  // CEF's labels, in English (Chromium's IDS_CONTENT_CONTEXT_ strings).
  CefRefPtr<MenuModel> model = new MenuModel();
  if (info.editable) {
    model->AddItem(MENU_ID_UNDO, "&Undo");
    model->AddItem(MENU_ID_REDO, "&Redo");
    model->AddSeparator();
    model->AddItem(MENU_ID_CUT, "Cu&t");
    model->AddItem(MENU_ID_COPY, "&Copy");
    model->AddItem(MENU_ID_PASTE, "&Paste");
    model->AddItem(MENU_ID_PASTE_MATCH_STYLE, "Paste and match &style");
    model->AddSeparator();
    model->AddItem(MENU_ID_SELECT_ALL, "Select &all");
    const struct {
      int command;
      int flag;
    } kNeeds[] = {{MENU_ID_UNDO, CM_EDITFLAG_CAN_UNDO},
                  {MENU_ID_REDO, CM_EDITFLAG_CAN_REDO},
                  {MENU_ID_CUT, CM_EDITFLAG_CAN_CUT},
                  {MENU_ID_COPY, CM_EDITFLAG_CAN_COPY},
                  {MENU_ID_PASTE, CM_EDITFLAG_CAN_PASTE},
                  {MENU_ID_PASTE_MATCH_STYLE, CM_EDITFLAG_CAN_PASTE},
                  {MENU_ID_SELECT_ALL, CM_EDITFLAG_CAN_SELECT_ALL}};
    for (const auto& need : kNeeds) {
      if (!(info.edit_flags & need.flag))
        model->SetEnabled(need.command, false);
    }
  } else if (!info.selection_text.empty()) {
    model->AddItem(MENU_ID_COPY, "&Copy");
  } else {
    model->AddItem(MENU_ID_BACK, "&Back");
    model->AddItem(MENU_ID_FORWARD, "&Forward");
    model->AddSeparator();
    model->AddItem(MENU_ID_PRINT, "&Print...");
    model->AddItem(MENU_ID_VIEW_SOURCE, "View page &source");
    model->SetEnabled(MENU_ID_BACK, can_go_back);
    model->SetEnabled(MENU_ID_FORWARD, can_go_forward);
  }
  return model;
}

size_t MenuModel::IndexOf(int command_id) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].command_id == command_id && items_[i].type != MENUITEMTYPE_SEPARATOR)
      return i;
  }
  return items_.size();
}

bool MenuModel::Clear() {
  items_.clear();
  return true;
}

bool MenuModel::AddSeparator() {
  items_.push_back({-1, MENUITEMTYPE_SEPARATOR, std::string()});
  return true;
}

bool MenuModel::AddItem(int command_id, const CefString& label) {
  items_.push_back({command_id, MENUITEMTYPE_COMMAND, label.ToString()});
  return true;
}

bool MenuModel::AddCheckItem(int command_id, const CefString& label) {
  items_.push_back({command_id, MENUITEMTYPE_CHECK, label.ToString()});
  return true;
}

bool MenuModel::AddRadioItem(int command_id, const CefString& label, int group_id) {
  items_.push_back({command_id, MENUITEMTYPE_RADIO, label.ToString(), group_id});
  return true;
}

bool MenuModel::InsertItemAt(size_t index, int command_id, const CefString& label) {
  if (index > items_.size())
    return false;
  items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index),
                Item{command_id, MENUITEMTYPE_COMMAND, label.ToString()});
  return true;
}

bool MenuModel::Remove(int command_id) {
  return RemoveAt(IndexOf(command_id));
}

bool MenuModel::RemoveAt(size_t index) {
  if (index >= items_.size())
    return false;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

int MenuModel::GetIndexOf(int command_id) {
  const size_t index = IndexOf(command_id);
  return index < items_.size() ? static_cast<int>(index) : -1;
}

int MenuModel::GetCommandIdAt(size_t index) {
  const Item* item = At(index);
  return item ? item->command_id : -1;
}

CefString MenuModel::GetLabelAt(size_t index) {
  const Item* item = At(index);
  return item ? CefString(item->label) : CefString();
}

bool MenuModel::SetLabel(int command_id, const CefString& label) {
  Item* item = At(IndexOf(command_id));
  if (item)
    item->label = label.ToString();
  return item != nullptr;
}

CefMenuModel::MenuItemType MenuModel::GetTypeAt(size_t index) {
  const Item* item = At(index);
  return item ? item->type : MENUITEMTYPE_NONE;
}

bool MenuModel::IsVisibleAt(size_t index) {
  const Item* item = At(index);
  return item && item->visible;
}

bool MenuModel::SetVisible(int command_id, bool visible) {
  Item* item = At(IndexOf(command_id));
  if (item)
    item->visible = visible;
  return item != nullptr;
}

bool MenuModel::IsEnabledAt(size_t index) {
  const Item* item = At(index);
  return item && item->enabled;
}

bool MenuModel::SetEnabled(int command_id, bool enabled) {
  Item* item = At(IndexOf(command_id));
  if (item)
    item->enabled = enabled;
  return item != nullptr;
}

bool MenuModel::IsCheckedAt(size_t index) {
  const Item* item = At(index);
  return item && item->checked;
}

bool MenuModel::SetChecked(int command_id, bool checked) {
  Item* item = At(IndexOf(command_id));
  if (item && (item->type == MENUITEMTYPE_CHECK || item->type == MENUITEMTYPE_RADIO)) {
    item->checked = checked;
    return true;
  }
  return false;
}

}  // namespace standin
