/*
 * Gives each settings key one shared const char* so that writers and readers pass the same string
 * to UserDefaults. A constant carries no type or default of its own: each reader decides both by
 * which UserDefaults call it makes. Every constant's name spells its string except ArchivePath,
 * whose key holds a space. The colour profile defaults are not here, because ZTColorProfile looks
 * them up by literal key strings.
 */
#pragma once
// The keys of the user's settings (UserDefaults), in one place so that a key written by one
// window and read by another cannot drift apart by a typo. Each constant's name is the key
// itself as the settings file stores it, so a settings file and the code are searched alike.
// The defaults every key starts from are registered in AppController::userDefaultsTable().

namespace SettingsKey {
// The library
inline constexpr const char* ArchivePath = "Archive Path";  // the library folder
inline constexpr const char* MOVIEIMPORTLOCATION = "MOVIEIMPORTLOCATION";
inline constexpr const char* MOVIEEXPORTLOCATION = "MOVIEEXPORTLOCATION";
inline constexpr const char* MOVIESEARCHLOCATION = "MOVIESEARCHLOCATION";
inline constexpr const char* MOVIESEARCHAREA = "MOVIESEARCHAREA";
inline constexpr const char* ColorLabel = "ColorLabel";
inline constexpr const char* MQDATEFORMAT = "MQDATEFORMAT";
inline constexpr const char* ZTDEFAULTSTUDIO = "ZTDEFAULTSTUDIO";
inline constexpr const char* ZTDEFAULTGENRE = "ZTDEFAULTGENRE";
inline constexpr const char* ZTDEFAULTVIDEOKIND = "ZTDEFAULTVIDEOKIND";
inline constexpr const char* ZTDEFAULTRATEDKIND = "ZTDEFAULTRATEDKIND";
inline constexpr const char* ZTMovieDBServiceAddress = "ZTMovieDBServiceAddress";  // "https://host:port", a path prefix allowed
inline constexpr const char* ZTMovieDBServiceToken = "ZTMovieDBServiceToken";
inline constexpr const char* ZTMOVIEDBHOMEPAGE = "ZTMOVIEDBHOMEPAGE";
inline constexpr const char* ZTSHOWGUIDE = "ZTSHOWGUIDE";

// The main window and the content pane
inline constexpr const char* WINDOWFRAME = "WINDOWFRAME";
// LASTSAVEDLIBWIDTH and LASTSAVEDMIBWIDTH differ by one letter, so a mix-up between the two still
// compiles; only these constants keep the two keys apart.
inline constexpr const char* LASTSAVEDLIBWIDTH = "LASTSAVEDLIBWIDTH";
inline constexpr const char* LASTSAVEDMIBWIDTH = "LASTSAVEDMIBWIDTH";
inline constexpr const char* LASTSAVEDVIEWMODE = "LASTSAVEDVIEWMODE";
inline constexpr const char* LASTSAVEDTHUMBVALUE = "LASTSAVEDTHUMBVALUE";
inline constexpr const char* LASTSELECTEDINDEX = "LASTSELECTEDINDEX";
inline constexpr const char* TURNONSPLITVIEWMODE = "TURNONSPLITVIEWMODE";
inline constexpr const char* TURNONTOOLTIP = "TURNONTOOLTIP";
inline constexpr const char* MQCONTENTSORTCOLUMN = "MQCONTENTSORTCOLUMN";
inline constexpr const char* MQCONTENTSORTDESCENDING = "MQCONTENTSORTDESCENDING";
inline constexpr const char* AppleScrollBarVariant = "AppleScrollBarVariant";

// Other windows' places on screen
inline constexpr const char* WINDOWAVHUDFRAME = "WINDOWAVHUDFRAME";
inline constexpr const char* WINDOWPLYHUDFRAME = "WINDOWPLYHUDFRAME";
inline constexpr const char* WINDOWSOURCEHUDFRAME = "WINDOWSOURCEHUDFRAME";
inline constexpr const char* WINDOWSUBHUDFRAME = "WINDOWSUBHUDFRAME";
inline constexpr const char* ZTKEYWORDFRAME = "ZTKEYWORDFRAME";
inline constexpr const char* ZTMEDIAFRAME = "ZTMEDIAFRAME";
inline constexpr const char* ZTBOOKMETAWINDOWFRAME = "ZTBOOKMETAWINDOWFRAME";
inline constexpr const char* ZTBOOKMOVIELISTWINFRAME = "ZTBOOKMOVIELISTWINFRAME";

// Playing
inline constexpr const char* MOVIEDEFAULTVOLUME = "MOVIEDEFAULTVOLUME";
// PlaybackDefaults::seekSeconds reads this key with integerForKey. An absent value gives 10, and
// any stored number is clamped to 1–900, so a stored 0 becomes 1 and 5000 becomes 900.
inline constexpr const char* MOVIEDEFAULTSEEKTIME = "MOVIEDEFAULTSEEKTIME";
inline constexpr const char* MOVIEPLAYFULLSCREEN = "MOVIEPLAYFULLSCREEN";
inline constexpr const char* FULLSCREENLOCATION = "FULLSCREENLOCATION";
inline constexpr const char* USEAPPLEMEDIAKEYS = "USEAPPLEMEDIAKEYS";
inline constexpr const char* USELASTSAVEDFRAME = "USELASTSAVEDFRAME";
inline constexpr const char* UPDATESYSTEMSOUND = "UPDATESYSTEMSOUND";
inline constexpr const char* ZTAUTOPLAY = "ZTAUTOPLAY";

// Subtitles
inline constexpr const char* ZTSUBTITLELANG = "ZTSUBTITLELANG";
// PlaybackDefaults::subtitleEncoding reads this key with stringForKey. It treats an absent value
// and an empty one alike and gives UTF-8 for both, so an empty string cannot be kept as a choice
// of its own.
inline constexpr const char* ZTSUBTITLEENCODING = "ZTSUBTITLEENCODING";
inline constexpr const char* ZTSUBTITLEFONT = "ZTSUBTITLEFONT";
inline constexpr const char* ZTSUBTITLEFONTSIZE = "ZTSUBTITLEFONTSIZE";
inline constexpr const char* ZTSUBTITLEFONTCOLOR = "ZTSUBTITLEFONTCOLOR";
inline constexpr const char* ZTSUBTITLESHADOWCLR = "ZTSUBTITLESHADOWCLR";
inline constexpr const char* ZTSUBTITLEOFFSET = "ZTSUBTITLEOFFSET";
inline constexpr const char* ZTSUBTITLEBLUR = "ZTSUBTITLEBLUR";
inline constexpr const char* ZTSUBTITLEMARGINY = "ZTSUBTITLEMARGINY";
inline constexpr const char* ZTSUBTITLEALIGNMENT = "ZTSUBTITLEALIGNMENT";
inline constexpr const char* ZTSUBTITLEDURATION = "ZTSUBTITLEDURATION";
// The ZTPRINT keys are listed under the subtitles heading, but nothing in these constants ties
// them to subtitles; each is a key on its own.
inline constexpr const char* ZTPRINTSUMMARY = "ZTPRINTSUMMARY";
inline constexpr const char* ZTPRINTTIME = "ZTPRINTTIME";
inline constexpr const char* ZTPRINTINDENTLEVEL = "ZTPRINTINDENTLEVEL";
inline constexpr const char* ZTPRINTFONTNAME = "ZTPRINTFONTNAME";
inline constexpr const char* ZTPRINTFONTSIZE = "ZTPRINTFONTSIZE";

// Converting and updating
inline constexpr const char* EXPORTPRESETORDER = "EXPORTPRESETORDER";
inline constexpr const char* ZTAUTOADDITUNES = "ZTAUTOADDITUNES";
inline constexpr const char* ZTUSEAUTOUPDATE = "ZTUSEAUTOUPDATE";
inline constexpr const char* ZTLATESTUPDATEDATE = "ZTLATESTUPDATEDATE";
inline constexpr const char* ZTUPDATEADDRESS = "ZTUPDATEADDRESS";

// Books
inline constexpr const char* ZTBOOKIMPORTLOCATION = "ZTBOOKIMPORTLOCATION";
inline constexpr const char* ZTBOOKDEFAULTPARAGRAPHS = "ZTBOOKDEFAULTPARAGRAPHS";
}
