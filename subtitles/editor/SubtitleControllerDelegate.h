#pragma once
// What the subtitle editor tells its client (the project pane). The editor owns no
// movie: it asks the client to move and play the movie, to reload it after the store
// was written, to add chapters and to load the subtitle file beside the movie.
//
// Every callback is optional: the defaults do nothing, so a client overrides only
// the ones it answers, and the editor works the same with no client at all. Each one
// carries the editor as its only argument; the client reads what it needs through
// the editor's read-outs (playMode(), currentTimeValue(), markInValue(), ...).
//
// Callbacks are delivered on the main thread only, also after a store change that
// ran on the store's writer thread. A client may reload the editor (loadSubtitleData)
// from inside subtitleDidChangedLanguage: the editor never uses rows or entries it
// held from before such a callback.
class SubtitleController;

class SubtitleControllerDelegate {
public:
    virtual ~SubtitleControllerDelegate() = default;

    // The editor switched panes (list, edit, add, split) or started playing a split half.
    virtual void subtitleDidChangedEditMode(SubtitleController*) {}
    // The play button changed state, or a split half is to be played: play or stop the
    // movie between subtitleStartTimeValue() and subtitleEndTimeValue() from
    // currentTimeValue() according to playMode().
    virtual void subtitlePlaybackDidChange(SubtitleController*) {}
    // The editor's play head (currentTimeValue()) moved: move the movie there.
    virtual void subtitleFrameDidChange(SubtitleController*) {}
    // Exactly one entry became selected in the list.
    virtual void subtitleSelectionDidChange(SubtitleController*) {}
    // The marks were cleared (one entry selected, or the Reset button).
    virtual void subtitleResetMarkInAndOut(SubtitleController*) {}
    // A mark was set or cleared: read markInValue() / markOutValue().
    virtual void subtitleMarkInChanged(SubtitleController*) {}
    virtual void subtitleMarkOutChanged(SubtitleController*) {}
    // The Add button was pressed: answer with setStartTime(start, end).
    virtual void subtitleWillAdd(SubtitleController*) {}
    // A new, empty language store was written.
    virtual void subtitleDidAddedLanguage(SubtitleController*) {}
    // The current language changed or its store was written: reload the editor from
    // the store of subtitleLanguage().
    virtual void subtitleDidChangedLanguage(SubtitleController*) {}
    // A merge was written (sent just before subtitleDidChangedLanguage).
    virtual void subtitleDateModified(SubtitleController*) {}
    // The editor window is closing.
    virtual void subtitleWillClose(SubtitleController*) {}
    // The user asked to change the text encoding of the subtitle file beside the movie.
    virtual void requestSubtitleEncoding(SubtitleController*) {}
    // The user asked to add a chapter at the one selected entry.
    virtual void requestAddChapter(SubtitleController*) {}
    // Loading the subtitle file beside the movie, step 1: look for it, then answer
    // with setResponseFromSubtitle(found, returnCode).
    virtual void requestDetectSubtitleFromFile(SubtitleController*) {}
    // Step 3: load it; forceLoadSubtitle() and loadFileSubtitle() say how.
    virtual void requestLoadSubtitleFromFile(SubtitleController*) {}
};
