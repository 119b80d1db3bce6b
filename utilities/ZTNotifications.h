#pragma once
// The names of the program's local notifications, in one place so that posters and
// observers cannot drift apart by a typo. Every one is posted and handled on the main
// thread; the object each carries is noted beside it.
//
// Who posts and who observes:
//   ZTLabelUpdate               number (label -1, 0..6) | colour-label pickers -> BrowserDataSource::assignLabel
//   ZTUpdateSubViewInSplitView  none | BrowserDataSource (expand, collapse, rename, move) -> BrowserController::updateSplitView
//   ZTFORCEEXPANDSPLITVIEW      none | BrowserDataSource on every selection -> BrowserController::forceExpandSplitView
//   ZTUpdateControlView         none | content pane opening a pane -> BrowserController::updateControlView
//   ZTUpdateKeyWindow           none | windows that close (preferences, subtitle editor, print list, playlist
//                                      window, batch export, frame grabber, paragraph styles) -> BrowserController::updateMainWindow
//                                      Posted when the window closes, never from a destructor: at exit a
//                                      destructor may run after the observer has gone.
//   ZTChangedKeywordList        [old, new] for a rename, {removed: removed} for a removal | keyword window
//                                      -> BrowserDataSource::updateAllKeywords
//   ZTChangedStudio, ZTChangedGenre  [old, new] | metadata list preferences -> BrowserDataSource::updateAllStudios / updateAllGenre
//   ZTUpdateKeywordList         none | keyword window, keyword items, metadata inspector -> content pane, keyword window, keyword items
//   ZTStartedKeywordDragged     none | keyword window -> content pane (drop acceptance)
//   ZTUpdateMetadata            none | inspectors, metadata list preferences -> content pane
//   ZTUpdateSavedItem           none | metadata inspector -> content pane
//   ZTSelectNewItem             number: index | metadata inspector's previous/next -> content pane
//   ZTUpdateSelectedItems       dict of ticked fields | multiple-selection inspector -> content pane
//   ZTRegisteredTrailerItem     array of the movie IDs appended | BrowserDataSource after a drop on a trailer node
//                                      -> content pane (registers those movies)
//   ZTUpdatePosterImage         none | the player's snapshot to poster -> content pane
//   ZTUpdateRating              number: rating | project pane's rating -> content pane
//   ZTUpdatePlaylistItem        none | playlist entry toggle -> content pane
//   ZTUpdateFullScreen          bool: full screen starts / ends | player -> content pane
//   ZTUpdateSubtitleAttribute   none | subtitle preferences -> the player's movie view
//   MOVIEBROWSERQUIT            none | content pane closing the book editor -> frame grabber
//   ZTSHOWGUIDENOTIFICATION     any | the main window's first showing -> codec guide
//   ZTREEL_HELPERQUIT           none | goes to the conversion program over its channel (ZTQuitHelper)
//   ZTUpdateCaptionInfo         string: language, {path: project folder} | movie view's subtitle import
//                                      -> project pane, playlist pane
//   ZTUpdateCurrentFrameNumber  number: frame | movie view in section play -> subtitle editor
//   ZTUpdatePlayIndexFrame      number: frame | movie view's subtitles (the row playing) -> subtitle editor
//   ZTUpdatePlayIndexTimeValue  number: frame | project pane opening the editor at the last frame -> subtitle editor
//
// A handler that cares which object posted compares the notification's object: the
// notification centre delivers every posting of a name to every observer of it.

namespace ZTNotification {
inline constexpr const char* LabelUpdate = "ZTLabelUpdate";
inline constexpr const char* UpdateSubViewInSplitView = "ZTUpdateSubViewInSplitView";
inline constexpr const char* ForceExpandSplitView = "ZTFORCEEXPANDSPLITVIEW";
inline constexpr const char* UpdateControlView = "ZTUpdateControlView";
inline constexpr const char* UpdateKeyWindow = "ZTUpdateKeyWindow";
inline constexpr const char* ChangedKeywordList = "ZTChangedKeywordList";
inline constexpr const char* ChangedStudio = "ZTChangedStudio";
inline constexpr const char* ChangedGenre = "ZTChangedGenre";
inline constexpr const char* UpdateKeywordList = "ZTUpdateKeywordList";
inline constexpr const char* StartedKeywordDragged = "ZTStartedKeywordDragged";
inline constexpr const char* UpdateMetadata = "ZTUpdateMetadata";
inline constexpr const char* UpdateSavedItem = "ZTUpdateSavedItem";
inline constexpr const char* SelectNewItem = "ZTSelectNewItem";
inline constexpr const char* UpdateSelectedItems = "ZTUpdateSelectedItems";
inline constexpr const char* RegisteredTrailerItem = "ZTRegisteredTrailerItem";
inline constexpr const char* UpdatePosterImage = "ZTUpdatePosterImage";
inline constexpr const char* UpdateRating = "ZTUpdateRating";
inline constexpr const char* UpdatePlaylistItem = "ZTUpdatePlaylistItem";
inline constexpr const char* UpdateFullScreen = "ZTUpdateFullScreen";
inline constexpr const char* UpdateSubtitleAttribute = "ZTUpdateSubtitleAttribute";
inline constexpr const char* MovieBrowserQuit = "MOVIEBROWSERQUIT";
inline constexpr const char* ShowGuide = "ZTSHOWGUIDENOTIFICATION";
inline constexpr const char* HelperQuit = "ZTREEL_HELPERQUIT";
inline constexpr const char* UpdateCaptionInfo = "ZTUpdateCaptionInfo";
inline constexpr const char* UpdateCurrentFrameNumber = "ZTUpdateCurrentFrameNumber";
inline constexpr const char* UpdatePlayIndexFrame = "ZTUpdatePlayIndexFrame";
inline constexpr const char* UpdatePlayIndexTimeValue = "ZTUpdatePlayIndexTimeValue";
}
