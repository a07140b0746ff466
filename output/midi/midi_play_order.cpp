// Performance order of a stave: the play marks (codas, signs, instructions, endings) collected from every
// stave, the repeat levels, and the walk that follows them. Every walk of one file (conductor and tracks)
// follows the same marks over the same bar lines, so their ticks agree.
#include <algorithm>
#include <set>

#include "output/midi/midi_walk.h"
#include "score/streams/score_queries.h"

namespace {

// Once this many marks have been collected from all staves together, CollectPlayMarks ignores the
// rest.
constexpr int kMaxPlayMarks = 256;
constexpr int kMaxRepeatLevels = 8;
// Endings are numbered by one digit, 1 to 9. The arrays in RepeatLevel are indexed by that number
// directly, and the lookups for ending lastEnding + 1 are guarded against this limit.
constexpr int kMaxEndings = 9;
constexpr int kMaxEndingNumbersRead = 8;

// The clef, key and time signature that an item sets.
void ApplyStateItem(const ScoreItem* item, int32_t length, StaveState* state) {
    switch (item[0] & 7) {
        case kItemClef:
            if (length >= 2) {
                state->clef = (item[0] >> 3) & 0x0F;
                state->clefVariant = item[1] & 7;
            }
            break;
        case kItemKey:
            if ((item[0] & 0x80) == 0) {
                state->keySharps = (item[0] & 0x08) != 0;
                state->keyCount = (item[0] >> 4) & 7;
            }
            break;
        case kItemTimeSig:
            // A numerator of 0 would give a bar of no length, so such an item leaves the previous
            // signature standing. Numerator 3 with code 5 makes BarLength 3 * (8 << 5) = 768
            // ticks; the default 4 with code 5 makes 1024.
            if (length >= 2 && (item[1] & 0x80) == 0 && (item[0] >> 3) > 0) {
                state->numerator = item[0] >> 3;
                state->denominatorCode = item[1] & 7;
            }
            break;
        default:
            break;
    }
}

// Counter rules of a kind-0 item; answers whether it was one.
bool CountPlace(const ScoreItem* item, PlaceKey* key) {
    if ((item[0] & 7) != kItemBar) {
        return false;
    }
    // The two markers are compared as whole bytes before bit 7 is tested. Bar lines count within a
    // system and systems within a page: two bar lines, an end of system and one more bar line
    // leave barLines 1, system 1, page 0.
    if (item[0] == kEndOfSystem) {
        ++key->system;
        key->barLines = 0;
    } else if (item[0] == kPageBreak) {
        ++key->page;
        key->system = 0;
        key->barLines = 0;
    } else if ((item[0] & 0x80) == 0) {
        ++key->barLines;
    } else {
        // Still kind 0, but it moves no counter. A caller that must tell it from a chord or text
        // item has to test the kind itself, as Stream_CountBarItems does.
        return false;
    }
    return true;
}

// Folds only the letters A to Z; every other character has to match exactly.
bool SameTextNoCase(const std::u16string& a, const std::u16string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        const char16_t x = (a[i] >= u'A' && a[i] <= u'Z') ? a[i] + 32 : a[i];
        const char16_t y = (b[i] >= u'A' && b[i] <= u'Z') ? b[i] + 32 : b[i];
        if (x != y) {
            return false;
        }
    }
    return true;
}

// A negative type accepts a mark of any type. The first match in collection order wins, and the
// index returned also serves for taken_ and jumpedTo_.
int FindMark(const std::vector<PlayMark>& marks, const PlaceKey& key, int type) {
    for (size_t i = 0; i < marks.size(); ++i) {
        if (marks[i].key == key && (type < 0 || marks[i].type == type)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// One open repeat. Levels nest as a stack in PlayWalk, and the innermost one also carries the
// ending and coda state of the walk. endingStart and continuation are indexed by ending number; a
// position of -1 in them means the place has not been met yet.
struct RepeatLevel {
    // How many times a backward repeat may still send the walk to start: 1 after Open, 0 once the
    // repeat has been taken.
    int passes = 0;
    WalkState start;
    WalkState endingStart[kMaxEndings + 2];
    WalkState continuation[kMaxEndings + 2];
    int endingLength[kMaxEndings + 2] = {};
    // Bar lines passed inside the current ending; -1 when the walk is not in one.
    int barsInEnding = -1;
    // Number of the last ending played through, so the next one wanted is lastEnding + 1.
    int lastEnding = 0;
    bool endingJump = false;
    bool codaPending = false;
    bool alCoda = false;
    bool alFine = false;

    // The level is wiped before here is copied, so here must not refer to a member of this same
    // level: it would read back as position -1. Reopening also forgets the endings met and the
    // coda and fine flags.
    void Open(const WalkState& here) {
        *this = RepeatLevel();
        passes = 1;
        start = here;
    }
};

// Drives one visitor over one stave. cur_ holds the read position together with the counters and
// the stave state that belong to it, and a jump replaces all three at once. Run reads items and
// hands them out; at a bar line it calls EndBar, then BarLineStep, which settles endings and
// repeats first, then the instruction or coda mark through Jump, and last Arrive for an ending
// mark at the new place.
class PlayWalk {
public:
    PlayWalk(const WalkSetup& setup, WalkVisitor* visitor)
        : s_(setup),
          v_(visitor),
          base_(setup.table->base[setup.slot]),
          used_(setup.table->used[setup.slot]) {}

    void Run() {
        if (base_ == nullptr) {
            return;
        }
        const int32_t end = std::min(s_.end, used_);
        cur_.stave = s_.state;
        cur_.position = std::max<int32_t>(s_.start, 0);
        // The counters at the start, and the place after the last backward repeat before it.
        WalkState afterRepeat;
        int32_t straightBars = 0;
        // Reads the whole stream from its beginning, even when the walk starts later, because the
        // keys of the marks count from there too. Keys counted from the start position would not
        // match them.
        for (int32_t p = 0; p < used_;) {
            const int32_t len = ScoreStream_ItemLength(base_, used_, p);
            if (len <= 0) {
                break;
            }
            const ScoreItem* item = base_ + p;
            if (p >= cur_.position && p < end && (item[0] & 7) == kItemBar) {
                ++straightBars;
            }
            if (p < cur_.position) {
                CountPlace(item, &cur_.key);
                const int style = item[0] >> 3;
                if ((item[0] & 7) == kItemBar && (item[0] & 0x80) == 0 && (style == 3 || style == 4)) {
                    afterRepeat.position = p + len;
                    afterRepeat.key = cur_.key;
                    afterRepeat.stave = s_.state;
                }
            }
            p += len;
        }
        // Bound against marks that would send the walk round without end. With 10 kind-0 items in
        // range the limit is 4 * 10 + 8 = 48, and the 49th bar end stops the walk.
        barLimit_ = 4 * static_cast<int64_t>(straightBars) + 8;
        if (s_.playOrder) {
            depth_ = 1;
            // The outermost level is open from the outset, so a backward repeat with no forward
            // one before it goes back to the last repeat line ahead of the start, or else to the
            // start itself.
            levels_[0].Open(afterRepeat.position >= 0 ? afterRepeat : cur_);
            if (s_.marks != nullptr) {
                // One counter for each mark, by the mark's index; the list must therefore keep its
                // size and order while the walk runs.
                taken_.assign(s_.marks->size(), 0);
            }
        }
        bool systemStart = true;
        Arrive(0);
        while (!stopped_ && cur_.position < end) {
            const int32_t p = cur_.position;
            const int32_t len = ScoreStream_ItemLength(base_, used_, p);
            if (len <= 0) {
                break;
            }
            const ScoreItem* item = base_ + p;
            const int kind = item[0] & 7;
            if (kind == kItemBar) {
                if (item[0] == kEndOfStream) {
                    break;
                }
                if (item[0] == kPageBreak) {
                    CountPlace(item, &cur_.key);
                    cur_.position += len;
                    v_->Page(cur_.key.page + 1);
                    systemStart = true;
                    Arrive(0);
                    continue;
                }
                if (item[0] == kEndOfSystem) {
                    // A system may end without a closing bar line; music still waiting is closed
                    // as a bar under the key it was played in, before CountPlace moves that key
                    // on.
                    if (v_->BarHasContent()) {
                        EndBar(cur_.key);
                    }
                    // Nothing but markers has come since the system began, so the stave has no
                    // music here. The time must pass before the end of system is counted, since p
                    // and the key still name the system being left out.
                    if (systemStart) {
                        LeftOutSystem(p);
                    }
                    CountPlace(item, &cur_.key);
                    cur_.position += len;
                    systemStart = true;
                    Arrive(0);
                    continue;
                }
                // Moved past the bar line before BarLineStep, because the places stored there
                // (level starts and continuations) must lie behind the line. Stored in front of
                // it, they would meet the same line again.
                cur_.position += len;
                if ((item[0] & 0x80) != 0) {
                    continue;
                }
                const int style = item[0] >> 3;
                const PlaceKey before = cur_.key;
                // A style-2 line at the head of a system closes no bar, and neither does a style-9
                // line anywhere. Both are still counted in the key, as CollectPlayMarks counts
                // them, so that places keep matching.
                const bool atHead = before.barLines == 0 && !v_->BarHasContent();
                CountPlace(item, &cur_.key);
                if (style != 9 && !(style == 2 && atHead)) {
                    EndBar(before);
                }
                systemStart = false;
                if (s_.playOrder && !stopped_) {
                    BarLineStep(style, before);
                }
                continue;
            }
            systemStart = false;
            // The position has not moved yet, so after a jump the loop simply reads on from the
            // coda, and the chord or rest found here is not played.
            if ((kind == kItemChord || kind == kItemRest) && CodaPendingJump()) {
                continue;
            }
            // Applied first, so that the visitor receives a clef, key or time signature along with
            // the state it has already changed.
            ApplyStateItem(item, len, &cur_.stave);
            v_->Item(item, len, p, cur_.stave);
            cur_.position += len;
        }
    }

private:
    void EndBar(const PlaceKey& key) {
        v_->BarEnd(cur_.stave, key);
        if (++barsPlayed_ > barLimit_) {
            stopped_ = true;
        }
    }

    // A system this stave leaves out: the same system of a stave that has it is read in its place, where
    // only time advances; when no stave has it, its length passes in silence.
    void LeftOutSystem(int32_t position) {
        int32_t other = 0;
        int32_t offset = 0;
        // The main page buffer gives the stave count; the streams are the ones being written.
        if (!ScoreStream_LocateBar(nullptr, s_.slot, position, &other, &offset, nullptr, s_.table->base,
                                   s_.table->used) ||
            other <= 0 || other >= s_.streamCount || other == s_.slot) {
            v_->Silence(FindBarInStream(*s_.table, s_.streamCount, s_.slot, position));
            return;
        }
        const ScoreItem* base = s_.table->base[other];
        const int32_t used = s_.table->used[other];
        // A scratch copy takes the other stave's signature; only numerator and denominator go back
        // to cur_. Clefs and keys of the other stave are neither applied nor handed out, so this
        // stave keeps its own.
        StaveState state = cur_.stave;
        v_->Borrowed(true);
        for (int32_t p = offset; base != nullptr && p < used && !stopped_;) {
            const int32_t len = ScoreStream_ItemLength(base, used, p);
            if (len <= 0) {
                break;
            }
            const ScoreItem* item = base + p;
            if ((item[0] & 7) == kItemBar) {
                if ((item[0] & 0x80) != 0) {
                    break;
                }
                const int style = item[0] >> 3;
                if (style != 9 && !(style == 2 && !v_->BarHasContent())) {
                    // cur_.key does not advance in this loop, so every borrowed bar is reported
                    // under the same key. The bars do count towards the limit.
                    EndBar(cur_.key);
                }
            } else if ((item[0] & 7) == kItemTimeSig) {
                ApplyStateItem(item, len, &state);
                cur_.stave.numerator = state.numerator;
                cur_.stave.denominatorCode = state.denominatorCode;
                v_->Item(item, len, p, cur_.stave);
            } else if ((item[0] & 7) != kItemClef && (item[0] & 7) != kItemKey) {
                v_->Item(item, len, p, cur_.stave);
            }
            p += len;
        }
        if (v_->BarHasContent()) {
            EndBar(cur_.key);
        }
        v_->Borrowed(false);
    }

    // The visitor is told even when the target is the place already reached, as happens on
    // entering an ending for the first time.
    void JumpTo(const WalkState& state) {
        cur_ = state;
        v_->Jumped(cur_.stave);
    }

    // Null when no level is open; endings, instructions and codas are then passed over until a
    // style-2 or style-4 line opens one.
    RepeatLevel* Innermost() { return depth_ > 0 ? &levels_[depth_ - 1] : nullptr; }

    // Arriving at a place (a new bar, a jump): an ending mark there starts or skips an ending.
    void Arrive(int nesting) {
        RepeatLevel* level = Innermost();
        // The nesting limit allows one further look after a continuation jump, which is enough to
        // enter the ending that follows and keeps the recursion finite.
        if (!s_.playOrder || level == nullptr || s_.marks == nullptr || nesting > 1) {
            return;
        }
        const int m = FindMark(*s_.marks, cur_.key, 12);
        if (m < 0) {
            return;
        }
        const PlayMark& mark = (*s_.marks)[m];
        int read = 0;
        for (char16_t c : mark.text) {
            // Each digit is a number of its own: "1.2." registers this place as the start of
            // endings 1 and 2, and "12" would do the same. Numbers already played are not
            // registered again.
            if (c >= u'1' && c <= u'9' && read < kMaxEndingNumbersRead) {
                ++read;
                const int n = c - u'0';
                if (n > level->lastEnding) {
                    level->endingStart[n] = cur_;
                    level->endingLength[n] = mark.endingLength;
                }
            }
        }
        const int l = level->lastEnding;
        // With "1." and "2.", the first pass enters ending 1 here. On the second pass lastEnding
        // is 1 and the start of ending 2 is still unknown, so the walk goes to continuation[1],
        // behind ending 1, and the nested call finds "2." there.
        if (l + 1 <= kMaxEndings && level->endingStart[l + 1].position >= 0) {
            JumpTo(level->endingStart[l + 1]);
            level->barsInEnding = 0;
            level->endingJump = true;
        } else if (l > 0 && l <= kMaxEndings && level->continuation[l].position >= 0) {
            JumpTo(level->continuation[l]);
            level->barsInEnding = -1;
            level->endingJump = false;
            Arrive(nesting + 1);
        }
    }

    bool NextBarHoldsEnding() const {
        if (s_.marks == nullptr) {
            return false;
        }
        // An ending that opens the next system has a different key from the place right after this
        // bar line, because the end of system is not counted yet. Both are tried.
        PlaceKey nextSystem = cur_.key;
        ++nextSystem.system;
        nextSystem.barLines = 0;
        return FindMark(*s_.marks, cur_.key, 12) >= 0 || FindMark(*s_.marks, nextSystem, 12) >= 0;
    }

    void BarLineStep(int style, const PlaceKey& before) {
        RepeatLevel* level = Innermost();
        bool wentBack = false;
        if (level != nullptr && level->barsInEnding >= 0) {
            ++level->barsInEnding;
            const int next = level->lastEnding + 1;
            // The length comes from the mark, in bars. An ending of 2 bars is complete at the
            // second bar line after Arrive set the counter to 0.
            if (next <= kMaxEndings && level->barsInEnding == level->endingLength[next]) {
                level->continuation[next] = cur_;
                // If another ending follows, this one is done and the passage is played again. If
                // none does, it was the last, and the level starts afresh behind it.
                if (NextBarHoldsEnding()) {
                    ++level->lastEnding;
                    level->barsInEnding = -1;
                    JumpTo(level->start);
                    wentBack = true;
                } else {
                    level->Open(cur_);
                }
            }
        }
        if (!wentBack) {
            if (style == 2) {
                if (depth_ < kMaxRepeatLevels) {
                    levels_[depth_++].Open(cur_);
                }
            } else if ((style == 3 || style == 4) && level != nullptr) {
                // For a plain repeat, the first arrival takes passes from 1 to 0 and goes back.
                // The second finds 0: style 4 then opens the next repeat at this same line, while
                // style 3 closes the level.
                if (level->passes > 0) {
                    --level->passes;
                    level->codaPending = false;
                    level->barsInEnding = -1;
                    JumpTo(level->start);
                    wentBack = true;
                } else if (style == 4) {
                    level->Open(cur_);
                } else {
                    --depth_;
                }
            } else if (style == 4) {
                levels_[depth_++].Open(cur_);
            }
        }
        // A mark in this bar has to wait while a repeat or ending sends the walk back; it is
        // looked up when the walk leaves the bar forwards.
        if (!wentBack) {
            Jump(before);
        }
        Arrive(0);
    }

    // The instruction or coda mark of the bar just ended.
    void Jump(const PlaceKey& before) {
        RepeatLevel* level = Innermost();
        if (level == nullptr || s_.marks == nullptr) {
            return;
        }
        std::vector<PlayMark>& marks = *s_.marks;
        // Any type will do, since CollectPlayMarks keeps at most one mark for a place.
        const int m = FindMark(marks, before, -1);
        if (m < 0) {
            return;
        }
        const PlayMark& mark = marks[m];
        if (mark.type == 10 && !mark.text.empty()) {
            if (EqualsNoCase(mark.text, "fine")) {
                // "Fine" ends the walk only after an instruction containing "fine" has been
                // followed; before that it is played past.
                if (level->alFine) {
                    stopped_ = true;
                }
                return;
            }
            const int sign = FirstMark(10, false, m);
            // taken_ lets each instruction be followed once. Otherwise the walk would meet it
            // again after the sign and jump back again.
            if (sign < 0 || marks[sign].resume[s_.slot].position < 0 || taken_[m] > 0) {
                return;
            }
            ++taken_[m];
            JumpTo(marks[sign].resume[s_.slot]);
            if (ContainsNoCase(mark.text, "coda")) {
                level->alCoda = true;
            }
            if (ContainsNoCase(mark.text, "fine")) {
                level->alFine = true;
            }
        } else if (mark.type == 9) {
            // Coda marks are passed over while the level still has a repeat to take, unless an
            // instruction has already sent the walk towards the coda.
            if (level->passes > 0 && !level->alCoda) {
                return;
            }
            // A mark made from a style-9 line has no text, so it is handled as a coda here and not
            // as a "To Coda".
            if (!ContainsNoCase(mark.text, "to")) {
                // The coda the walk was sent to plays on; reaching any other one ends the piece.
                if (jumpedTo_.count(m) == 0) {
                    stopped_ = true;
                }
                return;
            }
            const int coda = FirstMark(9, true, m);
            if (coda < 0 || taken_[m] > 0) {
                return;
            }
            ++taken_[m];
            // After an "al Coda" instruction the jump happens at this bar end. Otherwise it is
            // left pending until the next chord or rest, and a backward repeat taken before then
            // cancels it.
            if (level->alCoda && marks[coda].resume[s_.slot].position >= 0) {
                jumpedTo_.insert(coda);
                JumpTo(marks[coda].resume[s_.slot]);
            } else {
                level->codaPending = true;
            }
        }
    }

    // The first mark of the type other than skip: with lacksTo, a type-9 mark whose text lacks "To";
    // otherwise a type-10 mark with empty text (the sign).
    int FirstMark(int type, bool lacksTo, int skip) const {
        // A skip of -1 leaves no mark out. The order is that of collection, stave by stave, not
        // necessarily that of the score.
        const std::vector<PlayMark>& marks = *s_.marks;
        for (size_t i = 0; i < marks.size(); ++i) {
            if (static_cast<int>(i) == skip || marks[i].type != type) {
                continue;
            }
            if (lacksTo ? !ContainsNoCase(marks[i].text, "to") : marks[i].text.empty()) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }

    bool CodaPendingJump() {
        RepeatLevel* level = Innermost();
        if (!s_.playOrder || level == nullptr || !level->codaPending || s_.marks == nullptr) {
            return false;
        }
        // Cleared before the lookup, so a coda this stave never met is tried once and the walk
        // then plays straight on.
        level->codaPending = false;
        const int coda = FirstMark(9, true, -1);
        if (coda < 0 || (*s_.marks)[coda].resume[s_.slot].position < 0) {
            return false;
        }
        // Recorded so that Jump, at the end of the coda's own bar, lets the walk continue instead
        // of ending it.
        jumpedTo_.insert(coda);
        JumpTo((*s_.marks)[coda].resume[s_.slot]);
        Arrive(0);
        return true;
    }

    // Held by reference: the setup, its table and its marks must outlive the walk.
    const WalkSetup& s_;
    WalkVisitor* v_;
    const ScoreItem* base_;
    int32_t used_;
    WalkState cur_;
    RepeatLevel levels_[kMaxRepeatLevels];
    int depth_ = 0;
    std::vector<int> taken_;
    std::set<int> jumpedTo_;
    int64_t barsPlayed_ = 0;
    int64_t barLimit_ = 0;
    bool stopped_ = false;
};

}  // namespace

void WalkStave(const WalkSetup& setup, WalkVisitor* visitor) {
    PlayWalk walk(setup, visitor);
    walk.Run();
}

void CollectPlayMarks(const StreamTable& table, int32_t streamCount, const int32_t* starts,
                      const int32_t* ends, std::vector<PlayMark>* marks) {
    marks->clear();
    const int32_t slots = std::min<int32_t>(streamCount, kStreamSlots);
    for (int slot = 1; slot < slots; ++slot) {
        const ScoreItem* base = table.base[slot];
        const int32_t used = std::min(table.used[slot], ends[slot]);
        PlaceKey key;
        for (int32_t p = 0; base != nullptr && p < used;) {
            // Length is checked against the stream's full used size, not the clipped end, so an
            // item that crosses the end is still read whole.
            const int32_t len = ScoreStream_ItemLength(base, table.used[slot], p);
            if (len <= 0) {
                break;
            }
            const ScoreItem* item = base + p;
            const PlaceKey before = key;
            const bool counted = CountPlace(item, &key);
            // Items before the start are counted but give no marks; the keys stay comparable with
            // those the walk builds.
            if (p >= starts[slot] && static_cast<int>(marks->size()) < kMaxPlayMarks) {
                PlayMark mark;
                // A style-9 line marks the bar it closes, hence the key from before it was
                // counted. Text items mark the bar they stand in, hence the current key.
                if (counted && (item[0] & 0x80) == 0 && (item[0] >> 3) == 9 &&
                    FindMark(*marks, before, -1) < 0) {
                    mark.type = 9;
                    mark.key = before;
                    marks->push_back(mark);
                } else if ((item[0] & 7) == kItemText) {
                    const int sub = item[0] >> 3;
                    if ((sub == kTextCoda || sub == kTextSegno || sub == kTextEnding) &&
                        FindMark(*marks, key, -1) < 0) {
                        mark.type = sub;
                        mark.key = key;
                        mark.text = StreamTextToWide(item, len, true);
                        if (sub == kTextEnding) {
                            mark.endingLength = len > 5 ? item[5] : 0;
                        }
                        // An ending with the same text as the mark collected just before it is
                        // taken as a continuation of that one, and adds no second ending.
                        const bool same = sub == kTextEnding && !marks->empty() &&
                                          marks->back().type == kTextEnding &&
                                          SameTextNoCase(marks->back().text, mark.text);
                        if (!same) {
                            marks->push_back(mark);
                        }
                    }
                }
            }
            p += len;
        }
    }
    // Pass 2: where each stave meets each marked place, and its state there. A place is met at the start
    // of the walk (the opening bar) and after every kind-0 item.
    for (int slot = 1; slot < slots; ++slot) {
        const ScoreItem* base = table.base[slot];
        const int32_t used = std::min(table.used[slot], ends[slot]);
        PlaceKey key;
        StaveState state;
        auto record = [&](int32_t position) {
            for (PlayMark& mark : *marks) {
                // Only the first meeting is kept, so position is where the place begins and state
                // is what held there; changes later in the bar are read again after a jump.
                if (mark.key == key && mark.resume[slot].position < 0) {
                    mark.resume[slot].position = position;
                    mark.resume[slot].key = key;
                    mark.resume[slot].stave = state;
                }
            }
        };
        bool startRecorded = false;
        for (int32_t p = 0; base != nullptr && p < used;) {
            const int32_t len = ScoreStream_ItemLength(base, table.used[slot], p);
            if (len <= 0) {
                break;
            }
            // The opening place has no counted item in front of it within the range, so it is
            // recorded on its own. It must be done before this item is applied to the state and
            // the key.
            if (p >= starts[slot] && !startRecorded) {
                startRecorded = true;
                record(p);
            }
            const ScoreItem* item = base + p;
            ApplyStateItem(item, len, &state);
            const bool counted = CountPlace(item, &key);
            p += len;
            if (counted && p > starts[slot]) {
                record(p);
            }
        }
    }
}

int32_t FindBarInStream(const StreamTable& table, int32_t streamCount, int slot, int32_t position) {
    // The number of this stave's ends of system before the position names the system.
    int32_t systemIndex = 0;
    const ScoreItem* own = table.base[slot];
    for (int32_t p = 0; own != nullptr && p < position && p < table.used[slot];) {
        const int32_t len = ScoreStream_ItemLength(own, table.used[slot], p);
        if (len <= 0) {
            break;
        }
        // Counted through the whole stream without a reset at page breaks, unlike
        // PlaceKey::system; the loop over the other staves counts the same way.
        systemIndex += own[p] == kEndOfSystem ? 1 : 0;
        p += len;
    }
    const int32_t slots = std::min<int32_t>(streamCount, kStreamSlots);
    for (int other = 1; other < slots; ++other) {
        if (other == slot || table.base[other] == nullptr) {
            continue;
        }
        const ScoreItem* base = table.base[other];
        const int32_t used = table.used[other];
        int32_t systems = 0;
        StaveState state;
        int32_t ticks = 0;
        bool content = false;
        bool counted = false;
        for (int32_t p = 0; p < used;) {
            const int32_t len = ScoreStream_ItemLength(base, used, p);
            if (len <= 0 || base[p] == kEndOfStream) {
                break;
            }
            const ScoreItem* item = base + p;
            // Applied from the stream's beginning, so that a time signature set systems earlier
            // still gives the bar length in the wanted one.
            ApplyStateItem(item, len, &state);
            if (systems == systemIndex) {
                if (item[0] == kEndOfSystem) {
                    break;
                }
                if (item[0] != kPageBreak) {
                    content = true;
                }
                const int kind = item[0] & 7;
                if (kind == kItemChord || kind == kItemRest) {
                    counted = true;
                }
                if (kind == kItemBar && (item[0] & 0x80) == 0) {
                    const int style = item[0] >> 3;
                    // A style-2 line ahead of any chord, rest or counted bar adds no time. Three
                    // ordinary bars of 4/4 add 3 * 1024 = 3072 ticks.
                    if (!(style == 2 && !counted)) {
                        ticks += state.BarLength();
                        counted = true;
                    }
                }
            } else if (item[0] == kEndOfSystem) {
                ++systems;
                if (systems > systemIndex) {
                    break;
                }
            }
            p += len;
        }
        // The first stave with anything but page breaks in that system decides the answer, even if
        // its total is 0.
        if (content) {
            return ticks;
        }
    }
    return 0;
}

bool Stream_CountBarItems(const ScoreItem* stream, int32_t used, int32_t position, int32_t end,
                          int32_t* barLines, int32_t* system, int32_t* page) {
    // The three counters are both input and output: they carry the count so far and are left
    // untouched when the answer is false. The position must be the start of an item.
    for (int32_t p = position; stream != nullptr && p < std::min(end, used);) {
        const int32_t len = ScoreStream_ItemLength(stream, used, p);
        if (len <= 0) {
            return false;
        }
        PlaceKey key{*barLines, *system, *page};
        if (CountPlace(stream + p, &key)) {
            *barLines = key.barLines;
            *system = key.system;
            *page = key.page;
            return true;
        }
        if ((stream[p] & 7) == kItemBar) {
            return true;  // another marker, the end of the stream: a kind-0 item that counts nothing
        }
        p += len;
    }
    return false;
}

int32_t NextChordHalfLength(const ScoreItem* stream, int32_t used, int32_t position, int voice) {
    for (int32_t p = position; stream != nullptr && p < used;) {
        const int32_t len = ScoreStream_ItemLength(stream, used, p);
        if (len <= 0 || (stream[p] & 7) == kItemBar) {
            return 0;
        }
        // The chord at position itself is skipped. The length test comes before byte 4 is read,
        // which holds the voice in bits 3 and 4 and the grace flag in bit 2.
        if (p > position && (stream[p] & 7) == kItemChord && len >= kChordHeadSize &&
            ((stream[p + 4] >> 3) & 3) == voice && (stream[p + 4] & 4) == 0) {
            // Byte 1 holds the value code in bits 2 to 5 and the dots above them: 0x54 gives value
            // 5 with 1 dot.
            return ValueTicks((stream[p + 1] >> 2) & 15, stream[p + 1] >> 6) / 2;
        }
        p += len;
    }
    return 0;
}

int Stream_FirstChordVoice(const ScoreItem* stream, int32_t used, int32_t start, int32_t end) {
    // Unlike NextChordHalfLength, this search runs on across bar lines and systems until the end
    // of the range.
    for (int32_t p = start; stream != nullptr && p < std::min(end, used);) {
        const int32_t len = ScoreStream_ItemLength(stream, used, p);
        if (len <= 0) {
            break;
        }
        if ((stream[p] & 7) == kItemChord && len >= kChordHeadSize) {
            return (stream[p + 4] >> 3) & 3;
        }
        p += len;
    }
    return -1;
}

bool StaveStateAt(const StreamTable& table, int slot, int32_t position, WalkState* out) {
    *out = WalkState();
    // A slot out of range or without a stream reads as empty: the default state comes back, and
    // the answer is true only for a position of 0 or less.
    const ScoreItem* base = slot >= 0 && slot < kStreamSlots ? table.base[slot] : nullptr;
    const int32_t used = base != nullptr ? table.used[slot] : 0;
    int32_t p = 0;
    while (p < position && p < used) {
        const int32_t len = ScoreStream_ItemLength(base, used, p);
        if (len <= 0 || base[p] == kEndOfStream) {
            break;
        }
        ApplyStateItem(base + p, len, &out->stave);
        CountPlace(base + p, &out->key);
        p += len;
    }
    // The start of the first item not applied. It lies beyond the requested position when that
    // falls inside an item, and the answer is then still true.
    out->position = p;
    return p >= position;
}
