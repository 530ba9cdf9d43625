/*
 * Turns constant rows of item name, caption key and command into the title bar's menus and passes
 * each choice to the caller's handlers. Plain items report a command, while the radio items of the
 * submenus report an integer tag. Items with a translated caption carry its key as a property. The
 * last step of the building, and each later change of language, walks the menus, looks those keys
 * up again and hands out access keys. An item therefore needs its key set before that walk;
 * without one it keeps the text it has.
 */
#include "app/window/main_menus.h"

#include <QActionGroup>
#include <span>

namespace tavrimesh {
namespace {

using enum TMenuCommand;

// The rows appear in the menu in this order. In a separator row only the null name counts: its
// command is never connected. Names should differ across all the menus, because TMainMenus::Item
// returns the first match.
constexpr TMenuItemRow kMenuItems[] = {
    {"check_updates_menu_item", u"CheckUpdatesMenuItemCaptionString", CheckUpdates},
    {"print_menu_item", u"PrintMenuItemCaptionString", Print},
    {"save_sheet_as_pdf_menu_item", u"SaveSheetAsPdfMenuItemCaptionString", SaveSheetAsPdf},
    {"save_session_as_pdf_menu_item", u"SaveSessionAsPdfMenuItemCaptionString", SaveSessionAsPdf},
    {nullptr, u"", Print},
    {"save_session_menu_item", u"SaveSessionMenuItemCaptionString", SaveSession},
    {"open_session_menu_item", u"OpenSessionMenuItemCaptionString", OpenSession},
    {"export_history_menu_item", u"ExportHistoryMenuItemCaptionString", ExportHistory},
    {nullptr, u"", Print},
    {"exit_menu_item", u"ExitMenuItemCaptionString", Exit},
};
constexpr TMenuItemRow kEditItems[] = {
    {"copy_solution_as_text_menu_item", u"CopySolutionAsTextMenuItemCaptionString",
     CopySolutionAsText},
    {"copy_solution_as_picture_menu_item", u"CopySolutionAsPictureMenuItemCaptionString",
     CopySolutionAsPicture},
    {nullptr, u"", Print},
    {"copy_answer_as_text_menu_item", u"CopyAnswerAsTextMenuItemCaptionString", CopyAnswerAsText},
    {"copy_answer_as_picture_menu_item", u"CopyAnswerAsPictureMenuItemCaptionString",
     CopyAnswerAsPicture},
    {nullptr, u"", Print},
    {"copy_solution_as_latex_menu_item", u"CopySolutionAsLatexMenuItemCaptionString",
     CopySolutionAsLatex},
    {"copy_solution_as_mathml_menu_item", u"CopySolutionAsMathMLMenuItemCaptionString",
     CopySolutionAsMathML},
    {"copy_answer_as_latex_menu_item", u"CopyAnswerAsLatexMenuItemCaptionString",
     CopyAnswerAsLatex},
    {"copy_answer_as_mathml_menu_item", u"CopyAnswerAsMathMLMenuItemCaptionString",
     CopyAnswerAsMathML},
};
// The options menu opens with the two size submenus.
constexpr TMenuItemRow kOptionsItems[] = {
    {nullptr, u"", Print},
    {"clear_history_menu_item", u"ClearHistoryMenuItemCaptionString", ClearHistory},
};
constexpr TMenuItemRow kHelpItems[] = {
    {"about_program_menu_item", u"AboutProgramMenuItemCaptionString", AboutProgram},
    {"open_program_site_item", u"OpenProgramSiteItemCaptionString", OpenProgramSite},
    {"open_social_network_program_name_item", u"OpenSocialNetworkPageItemCaptionString",
     OpenSocialNetworkPage},
    {"ask_developer_item", u"AskDeveloperItemCaptionString", AskDeveloper},
};

// Items remember their caption key, so that a change of language can set them again.
constexpr const char* kCaptionKey = "captionKey";

// The caption with an access key: the first letter not yet taken in its menu.
QString WithAccessKey(QString caption, QString& taken) {
  // `taken` collects the keys already used in one menu. For the cell sizes, " 11" takes 1 and
  // becomes " &11", " 12" finds 1 taken and becomes " 1&2", and " 20" ends as " 2&0". Spaces and
  // signs are passed over, and a caption with no free character stays without a key.
  for (qsizetype k = 0; k < caption.size(); ++k) {
    const QChar c = caption[k].toLower();
    if (!c.isLetterOrNumber() || taken.contains(c)) continue;
    taken += c;
    caption.insert(k, u'&');
    return caption;
  }
  return caption;
}

void SetCaptions(QMenu* menu, const TInterfaceStrings& strings) {
  // Each menu starts with an empty set, and so does each submenu through the recursion below,
  // since access keys have to differ only within one open menu.
  QString taken;
  for (QAction* a : menu->actions()) {
    if (a->isSeparator()) continue;
    const QVariant key = a->property(kCaptionKey);
    // Items without a key, such as the cell sizes, reuse their own text. The old & is removed
    // first, or each further call would add another one.
    const QString caption =
        key.isValid() ? strings(key.toString().toStdU16String()) : a->text().remove(u'&');
    a->setText(WithAccessKey(caption, taken));
    if (a->menu()) SetCaptions(a->menu(), strings);
  }
}

QMenu* NewMenu(QWidget* owner, const char* name) {
  auto* menu = new QMenu(owner);
  // The object name comes from the title button: "menu_button" gives "menu_button_menu".
  menu->setObjectName(QString::fromLatin1(name) + QStringLiteral("_menu"));
  return menu;
}

void AddItems(QMenu* menu, std::span<const TMenuItemRow> rows, const TInterfaceStrings& strings,
              const TMainMenuHandlers& handlers) {
  for (const TMenuItemRow& row : rows) {
    if (!row.Name) {
      menu->addSeparator();
      continue;
    }
    QAction* item = menu->addAction(strings(row.CaptionKey));
    // The key is stored as a QString, which a QVariant property can hold and SetCaptions can read
    // back.
    item->setProperty(kCaptionKey, QString::fromStdU16String(std::u16string(row.CaptionKey)));
    item->setObjectName(QString::fromLatin1(row.Name));
    // The command and the handler are copied into the slot, so `handlers` need not outlive the
    // building of the menus. The menu as context ends the connection when the menu is destroyed.
    QObject::connect(item, &QAction::triggered, menu,
                     [command = row.Command, f = handlers.Command] { f(command); });
  }
}

// A submenu of radio items whose tags run from `first`.
template <std::size_t N>
void AddSizeSubmenu(QMenu* menu, std::u16string_view captionKey, const TInterfaceStrings& strings,
                    const char* name, int first, const std::function<QString(int)>& itemCaption,
                    const std::function<void(int)>& apply, std::array<QAction*, N>& items) {
  QMenu* sub = menu->addMenu(strings(captionKey));
  // The submenu's title is an action in the parent menu, so the key goes on that action, where
  // SetCaptions looks for it.
  sub->menuAction()->setProperty(kCaptionKey,
                                 QString::fromStdU16String(std::u16string(captionKey)));
  // The name is given to the submenu and not to its action, so TMainMenus::Item, which searches
  // for actions, finds the numbered items but not the submenu's title.
  sub->setObjectName(QString::fromLatin1(name));
  auto* group = new QActionGroup(sub);
  // Checking one item clears the others. None is checked here; the actions handed back in `items`
  // let the caller mark the current one.
  group->setExclusive(true);
  for (std::size_t i = 0; i < N; ++i) {
    // The tag is both the value handed to `apply` and the end of the object name: from 11, ten
    // items get the tags 11 to 20 and names such as "cell_size_menu_item11".
    const int tag = first + int(i);
    QAction* item = sub->addAction(itemCaption(tag));
    item->setObjectName(QString::fromLatin1(name) + QString::number(tag));
    item->setCheckable(true);
    item->setData(tag);
    group->addAction(item);
    // triggered comes from a user's choice and not from setChecked, so marking an item from code
    // does not call the handler.
    QObject::connect(item, &QAction::triggered, sub, [tag, apply] { apply(tag); });
    items[i] = item;
  }
}

}  // namespace

QAction* TMainMenus::Item(const char* name) const {
  // findChild also looks inside nested objects, so the items of the submenus are found through
  // their top menu.
  for (QMenu* menu : Menus)
    if (auto* item = menu ? menu->findChild<QAction*>(QString::fromLatin1(name)) : nullptr)
      return item;
  return nullptr;
}

TMainMenus CreateMainMenus(QWidget* owner, const TInterfaceStrings& strings,
                           const TMainMenuHandlers& handlers) {
  TMainMenus m;
  m.Menus[0] = NewMenu(owner, kTitleMenus[0].ButtonName);
  AddItems(m.Menus[0], kMenuItems, strings, handlers);
  m.Menus[1] = NewMenu(owner, kTitleMenus[1].ButtonName);
  AddItems(m.Menus[1], kEditItems, strings, handlers);
  m.Menus[2] = NewMenu(owner, kTitleMenus[2].ButtonName);
  // Entries appear in the order of these calls. The caption function runs only while the submenu
  // is being built, so capturing `strings` by reference is enough.
  AddSizeSubmenu(
      m.Menus[2], u"PageSizeMenuItemCaptionString", strings, "page_size_menu_item", 1,
      [&strings](int tag) {
        return strings(u"PageSize" + QString::number(tag).toStdU16String() +
                       u"MenuItemCaptionString");
      },
      handlers.PageSize, m.PageSizeItems);
  // AddSizeSubmenu sets no key on the radio items, so translated ones get theirs here. Index 0
  // gives "PageSize1MenuItemCaptionString", the key its caption was built from; without it the
  // item would keep the old language.
  for (std::size_t i = 0; i < m.PageSizeItems.size(); ++i)
    m.PageSizeItems[i]->setProperty(kCaptionKey,
                                    QStringLiteral("PageSize%1MenuItemCaptionString").arg(i + 1));
  // The numbers read the same in each language and so get no caption key.
  AddSizeSubmenu(
      m.Menus[2], u"CellSizeMenuItemCaptionString", strings, "cell_size_menu_item", 11,
      [](int tag) { return QStringLiteral(" ") + QString::number(tag); }, handlers.CellSize,
      m.CellSizeItems);
  // Each language by its own name.
  AddSizeSubmenu(
      m.Menus[2], u"LanguageMenuItemCaptionString", strings, "language_menu_item", 0,
      [](int tag) { return tag == 0 ? QStringLiteral("Русский") : QStringLiteral("English"); },
      handlers.Language ? handlers.Language : std::function<void(int)>([](int) {}),
      m.LanguageItems);
  // An unset Notation handler, like an unset Language one above, is replaced by a function that
  // does nothing, because calling an empty std::function throws.
  AddSizeSubmenu(
      m.Menus[2], u"NotationMenuItemCaptionString", strings, "notation_menu_item", 0,
      [&strings](int tag) {
        return strings(tag == 0 ? u"NotationPlainMenuItemCaptionString"
                                : u"NotationSchoolMenuItemCaptionString");
      },
      handlers.Notation ? handlers.Notation : std::function<void(int)>([](int) {}),
      m.NotationItems);
  m.NotationItems[0]->setProperty(kCaptionKey,
                                  QStringLiteral("NotationPlainMenuItemCaptionString"));
  m.NotationItems[1]->setProperty(kCaptionKey,
                                  QStringLiteral("NotationSchoolMenuItemCaptionString"));
  // These rows begin with a separator, which divides the submenus above from the plain command.
  AddItems(m.Menus[2], kOptionsItems, strings, handlers);
  m.Menus[3] = NewMenu(owner, kTitleMenus[3].ButtonName);
  AddItems(m.Menus[3], kHelpItems, strings, handlers);
  // The access keys are first assigned here, so this has to follow the last item and the last
  // caption key.
  RetranslateMainMenus(m, strings);
  return m;
}

void RetranslateMainMenus(const TMainMenus& menus, const TInterfaceStrings& strings) {
  // Only the top menus are listed; SetCaptions reaches the submenus through their actions.
  for (QMenu* menu : menus.Menus)
    if (menu) SetCaptions(menu, strings);
}

}  // namespace tavrimesh
