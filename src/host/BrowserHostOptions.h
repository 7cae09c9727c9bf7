/*
 * Defines the host's option sets as bit sets indexed by enum value, plus the plain option groups a
 * host carries as public fields, with the member values every host starts from. Each enum ends in
 * Count, which sizes both the bit set and the flag tables in BrowserHostOptions.cpp, so every
 * member needs a matching table entry in the same position.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <bitset>
#include <cstdint>

// The host's option sets and small option groups, with the values they take
// when a host is constructed.

// Download-control members, in set (bit) order.
enum class DownloadControl {
    // Member order is both the bit index in OptionSet and the index into the download flag table;
    // reordering changes both.
    DLCTL_DLIMAGES,
    DLCTL_VIDEOS,
    DLCTL_BGSOUNDS,
    DLCTL_NO_SCRIPTS,
    DLCTL_NO_JAVA,
    DLCTL_NO_RUNACTIVEXCTLS,
    DLCTL_NO_DLACTIVEXCTLS,
    DLCTL_DOWNLOADONLY,
    DLCTL_NO_FRAMEDOWNLOAD,
    DLCTL_RESYNCHRONIZE,
    DLCTL_PRAGMA_NO_CACHE,
    DLCTL_NO_BEHAVIORS,
    DLCTL_NO_METACHARSET,
    DLCTL_URL_ENCODING_DISABLE_UTF8,
    DLCTL_URL_ENCODING_ENABLE_UTF8,
    DLCTL_FORCEOFFLINE,
    DLCTL_NO_CLIENTPULL,
    DLCTL_SILENT,
    DLCTL_OFFLINE,
    Count
};

// Host user-interface members, in set (bit) order.
enum class UserInterface {
    // The same order indexes the interface flag table.
    DIALOG,
    DISABLE_HELP_MENU,
    NO3DBORDER,
    SCROLL_NO,
    DISABLE_SCRIPT_INACTIVE,
    OPENNEWWIN,
    DISABLE_OFFSCREEN,
    FLAT_SCROLLBAR,
    DIV_BLOCKDEFAULT,
    ACTIVATE_CLIENTHIT_ONLY,
    OVERRIDEBEHAVIORFACTORY,
    CODEPAGELINKEDFONTS,
    URL_ENCODING_DISABLE_UTF8,
    URL_ENCODING_ENABLE_UTF8,
    ENABLE_FORMS_AUTOCOMPLETE,
    ENABLE_INPLACE_NAVIGATION,
    IME_ENABLE_RECONVERSION,
    THEME,
    NOTHEME,
    NOPICS,
    NO3DOUTERBORDER,
    DISABLE_EDIT_NS_FIXUP,
    LOCAL_MACHINE_ACCESS_CHECK,
    DISABLE_UNTRUSTEDPROTOCOL,
    HOST_NAVIGATES,
    ENABLE_REDIRECT_NOTIFICATION,
    USE_WINDOWLESS_SELECTCONTROL,
    USE_WINDOWED_SELECTCONTROL,
    ENABLE_ACTIVEX_INACTIVATE_MODE,
    Count
};

// A set of enum members, as a bit per member.
template <typename Member> class OptionSet
{
public:
    OptionSet() = default;
    // Built from a brace list; e.g. {DLCTL_DLIMAGES, DLCTL_VIDEOS} sets bits 0 and 1, and a
    // repeated member sets its bit once.
    OptionSet(std::initializer_list<Member> members)
    {
        for (Member m : members)
            include(m);
    }
    bool contains(Member m) const { return m_bits.test(static_cast<size_t>(m)); }
    void include(Member m) { m_bits.set(static_cast<size_t>(m)); }
    void exclude(Member m) { m_bits.reset(static_cast<size_t>(m)); }
    bool isEmpty() const { return m_bits.none(); }
    // Two sets are equal when the same members are in, whatever order they were included in.
    bool operator==(const OptionSet &other) const = default;

private:
    // One bit per enum member before Count; a default-constructed set is empty.
    std::bitset<static_cast<size_t>(Member::Count)> m_bits;
};

using TDownloadControlOptions = OptionSet<DownloadControl>;
using TUserInterfaceOptions = OptionSet<UserInterface>;

// The engine's flag words for each set.
uint32_t downloadFlagWord(const TDownloadControlOptions &options);
uint32_t userInterfaceFlagWord(const TUserInterfaceOptions &options);

struct TRightClickMenu
{
    // Passed to HostCallbacks::contextMenuDecision when no OnShowContextMenu handler is assigned.
    bool DisableAllMenus = true;
    bool DefaultMenu = true;
    bool ImageMenu = true;
    bool ControlMenu = true;
    bool TableMenu = true;
    bool SelTextMenu = true;
    bool AnchorMenu = true;
    bool UnKnownMenu = true;
    bool ImageArtMenu = true;
    bool ImgDynSrcMenu = true;
    bool DebugMenu = true;
};

struct TRightClickShortCuts
{
    // Passed to HostCallbacks::removeLeftOutItems for the host's own context menu; every switch
    // starts off.
    bool DisableBack = false;
    bool DisableForward = false;
    bool DisableSavePageBkg = false;
    bool DisableSetAsBkg = false;
    bool DisableCopyBkg = false;
    bool DisableSetAsDesktopItem = false;
    bool DisableSelectAll = false;
    bool DisablePaste = false;
    bool DisableCreateShorcut = false;
    bool DisableAddToFav = false;
    bool DisableEncoding = false;
    bool DisableRefresh = false;
    bool DisableViewSource = false;
    bool DisableProperties = false;
    bool DisablePrint = false;
    bool DisableOpenInNewWindow = false;
    bool DisableOpenLink = false;
};

struct TShortCuts
{
    // Read by TranslateAccelerator through HostCallbacks::swallowsCtrlShortcut; only DisableCTRL_N
    // starts on.
    bool DisableCTRL_A = false;
    bool DisableCTRL_C = false;
    bool DisableCTRL_F = false;
    bool DisableCTRL_N = true;
    bool DisableCTRL_P = false;
};

struct TMessagesBoxes
{
    // DisableAll also turns off the page's own script dialogs through scriptDialogsAllowed;
    // ConfigureAsFirstPage sets InternalErrMsg to false.
    bool DisableAll = false;
    bool InternalErrMsg = false;
    bool ReplaceCaption = true;
    bool ReplaceIcon = true;
    QString NewCaption;
};

struct TDisableErrors
{
    bool EnableDDE = true;
    bool fpExceptions = true;
    bool ScriptError = true;
};

struct TVisualEffects
{
    bool DisableSounds = false;
    // Compared with EngineCommand::kTextSizeMedium; any other size is applied as zoom after each
    // load and reset when the host is destroyed.
    int TextSize = 2;
};

struct TProxySettings
{
    // Port counts only when Server is non-empty; Loaded sends "Server:Port" to ApplyProxy.
    int Port = 80;
    QString Server;
};

struct TMargins
{
    // ConfigureAsFirstPage sets all four margins to 19.05; other hosts start at zero.
    double Left = 0;
    double Right = 0;
    double Top = 0;
    double Bottom = 0;
};

enum class TPrintOrientationOption { poPortrait, poLandscape };

struct TPrintOptions
{
    bool Enabled = false;
    QStringList HTMLHeader{QStringLiteral("<HTML></HTML>")};
    QString Header;
    QString Footer;
    TMargins Margins;
    TPrintOrientationOption Orientation = TPrintOrientationOption::poPortrait;
};
