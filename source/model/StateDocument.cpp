#include "model/StateDocument.h"

#include "model/IntRange.h"
#include "model/SafeXml.h"
#include "model/Scales.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <limits>

namespace StateDocument
{
    namespace
    {
        /** A name of the document: interned once for the tree (the document
            is written after every edit), and as text for the text.
        */
        struct Name
        {
            explicit Name (const char* name) : id (name), text (name) {}

            const juce::Identifier id;
            const std::string_view text;
        };

        const Name clipTag ("Clip");
        const Name noteTag ("Note");
        const Name trackId ("track");
        const Name startQId ("startQ");
        const Name lengthQId ("lengthQ");
        const Name pitchId ("pitch");
        const Name startTickId ("startTick");
        const Name lengthTicksId ("lengthTicks");
        const Name velocityId ("velocity");
        const Name tracksId ("tracks");
        const Name trackTag ("Track");
        const Name numberId ("number");
        const Name instrumentId ("instrument");
        const Name midiOutId ("midiOut");
        const Name programsId ("programs");
        const Name recordTrackId ("recordTrack");
        const Name tempoId ("tempo");
        const Name loopStartQId ("loopStartQ");
        const Name loopEndQId ("loopEndQ");
        const Name scaleId ("scale");
        const Name scaleRootId ("scaleRoot");
        const Name midiFolderId (midiFolderAttribute);

        bool hasTag (const juce::XmlElement& element, const Name& tag)
        {
            return element.getTagName().equalsIgnoreCase (tag.id.toString());
        }

        /** Appends a "Clip" element per clip, with its notes, to a root without children. */
        void appendClips (juce::XmlElement& root, const std::vector<const ClipData*>& clips)
        {
            // Children are built from the last to the first: adding one in front
            // takes a step, adding one at the end walks past all the others.
            jassert (root.getNumChildElements() == 0);
            for (auto clip = clips.rbegin(); clip != clips.rend(); ++clip)
            {
                auto* clipElement = new juce::XmlElement (clipTag.id);
                clipElement->setAttribute (trackId.id, (*clip)->track);
                clipElement->setAttribute (startQId.id, (*clip)->startQ);
                clipElement->setAttribute (lengthQId.id, (*clip)->lengthQ);

                // A clip's scale, only when one is set: readers that do not know it skip it.
                if (Scales::isValid ((*clip)->scale, (*clip)->scaleRoot))
                {
                    clipElement->setAttribute (scaleId.id, Scales::all[(size_t) (*clip)->scale].id);
                    clipElement->setAttribute (scaleRootId.id, (*clip)->scaleRoot);
                }

                for (auto note = (*clip)->notes.rbegin(); note != (*clip)->notes.rend(); ++note)
                {
                    auto* noteElement = new juce::XmlElement (noteTag.id);
                    noteElement->setAttribute (pitchId.id, note->pitch);
                    noteElement->setAttribute (startTickId.id, note->startTick);
                    noteElement->setAttribute (lengthTicksId.id, note->lengthTicks);
                    noteElement->setAttribute (velocityId.id, note->velocity);
                    clipElement->prependChildElement (noteElement);
                }

                root.prependChildElement (clipElement);
            }
        }

        std::unique_ptr<juce::XmlElement> createDocument (const juce::String& midiFolderPath, const ArrangementSnapshot* tracks,
                                                          const std::vector<const ClipData*>& clips)
        {
            auto root = std::make_unique<juce::XmlElement> (rootTag);
            if (midiFolderPath.isNotEmpty())
                root->setAttribute (midiFolderAttribute, midiFolderPath);

            // What a new arrangement has (4 tracks, all on the first
            // instrument, MIDI Out off) is not written, so that readers
            // that know only clips and notes read the same document.
            if (tracks != nullptr && tracks->numTracks != Arrangement::initialTracks)
                root->setAttribute (tracksId.id, tracks->numTracks);

            if (tracks != nullptr && tracks->midiOut)
                root->setAttribute (midiOutId.id, 1);

            if (tracks != nullptr && tracks->recordTrack != 0)
                root->setAttribute (recordTrackId.id, tracks->recordTrack);

            if (tracks != nullptr && tracks->tempo != Arrangement::defaultTempo)
                root->setAttribute (tempoId.id, tracks->tempo);

            if (tracks != nullptr && tracks->hasLoop())
            {
                root->setAttribute (loopStartQId.id, tracks->loopStartQ);
                root->setAttribute (loopEndQId.id, tracks->loopEndQ);
            }

            if (tracks != nullptr && tracks->programs)
                root->setAttribute (programsId.id, 1);

            appendClips (*root, clips);

            if (tracks != nullptr)
            {
                for (auto i = tracks->numTracks; --i >= 0;)
                {
                    if (tracks->instruments[(size_t) i] == Instruments::defaultItemId)
                        continue;

                    auto* track = new juce::XmlElement (trackTag.id);
                    track->setAttribute (numberId.id, i + 1);
                    track->setAttribute (instrumentId.id, tracks->instruments[(size_t) i]);
                    root->prependChildElement (track);
                }
            }

            return root;
        }

        //==============================================================================
        /** The reading rules, told a document's elements in document order:
            the root's attributes, then each "Track" and "Clip" child of the
            root, and each "Note" child of a clip. Unknown elements and
            attributes are never told.

            The track count is "tracks", at least the highest clip's track up
            to 16 (so that clips never pile up in the last lane), 4 when
            absent; the instruments of "Track" elements naming a track of that
            count and an instrument of the table; the defaults for the rest.
            Clips are taken in document order, each with all its notes, as
            many as the arrangement holds (Arrangement::maxClips and maxNotes).

            An element is told as what gives its attributes by name:
            integer (name, defaultValue), read as readInt reads it, and
            string (name), empty when absent.
        */
        class Reading
        {
        public:
            template <typename Element>
            void root (const Element& element)
            {
                tracks = element.integer (tracksId, Arrangement::initialTracks);
                midiOut = element.integer (midiOutId, 0) != 0;
                programs = element.integer (programsId, 0) != 0;
                tempo = element.integer (tempoId, Arrangement::defaultTempo);
                loopStartQ = element.integer (loopStartQId, 0);
                loopEndQ = element.integer (loopEndQId, 0);
                recordTrack = element.integer (recordTrackId, 0);
            }

            template <typename Element>
            void track (const Element& element)
            {
                // The last one naming a track counts; which tracks there are
                // is known at the end.
                const auto number = element.integer (numberId, 0);
                const auto instrument = element.integer (instrumentId, Instruments::defaultItemId);
                if (number >= 1 && number <= Arrangement::maxTracks && instrument >= 1 && instrument <= (int) Instruments::names.size())
                    instruments[(size_t) number - 1] = instrument;
            }

            template <typename Element>
            void clipStart (const Element& element)
            {
                clip = {};
                clip.track = element.integer (trackId, 0);
                highestTrack = juce::jmax (highestTrack, juce::jmin (Arrangement::maxTracks, clip.track));

                // As many clips as the arrangement holds, each with all its notes.
                taking = ! full && clips.size() < (size_t) Arrangement::maxClips;
                full = ! taking;
                if (! taking)
                    return;

                clip.startQ = element.integer (startQId, 0);
                clip.lengthQ = element.integer (lengthQId, 4);

                if (const auto scale = Scales::indexOf (element.string (scaleId)); scale >= 0)
                {
                    const auto rootNote = element.integer (scaleRootId, 0);
                    clip.scale = scale;
                    clip.scaleRoot = rootNote >= 0 && rootNote < 12 ? rootNote : 0;
                }
            }

            template <typename Element>
            void note (const Element& element)
            {
                if (! taking)
                    return;

                if (notes + clip.notes.size() >= (size_t) Arrangement::maxNotes)
                {
                    taking = false;
                    full = true;
                    clip.notes = {};
                    return;
                }

                clip.notes.push_back ({ element.integer (pitchId, 60),
                                        element.integer (startTickId, 0),
                                        element.integer (lengthTicksId, 960),
                                        element.integer (velocityId, 100) });
            }

            void clipEnd()
            {
                if (! taking)
                    return;

                notes += clip.notes.size();
                clips.push_back (std::move (clip));
                taking = false;
            }

            std::vector<ClipData> takeClips() { return std::move (clips); }

            /** The arrangement of what was told; the clips have no ids yet. */
            ArrangementSnapshot takeArrangement()
            {
                ArrangementSnapshot arrangement;
                arrangement.numTracks = juce::jlimit (Arrangement::minTracks, Arrangement::maxTracks, juce::jmax (tracks, highestTrack));
                arrangement.midiOut = midiOut;
                arrangement.programs = programs;

                // A tempo out of range is the default; a loop region that is not
                // one (not whole bars, not on the timeline) is none.
                if (tempo >= Arrangement::minTempo && tempo <= Arrangement::maxTempo)
                    arrangement.tempo = tempo;

                if (ArrangementSnapshot::isValidLoop (loopStartQ, loopEndQ))
                {
                    arrangement.loopStartQ = loopStartQ;
                    arrangement.loopEndQ = loopEndQ;
                }

                // A track armed that the arrangement does not have arms none.
                if (recordTrack >= 1 && recordTrack <= arrangement.numTracks)
                    arrangement.recordTrack = recordTrack;

                for (int i = 0; i < arrangement.numTracks; ++i)
                    if (instruments[(size_t) i] != 0)
                        arrangement.instruments[(size_t) i] = instruments[(size_t) i];

                for (auto& c : clips)
                    arrangement.clips.push_back (std::make_shared<const Clip> (Clip { 0, std::move (c) }));
                clips.clear();
                return arrangement;
            }

        private:
            int tracks = Arrangement::initialTracks, highestTrack = 0;
            bool midiOut = false, programs = false;
            int tempo = Arrangement::defaultTempo, loopStartQ = 0, loopEndQ = 0, recordTrack = 0;
            std::array<int, Arrangement::maxTracks> instruments {};

            std::vector<ClipData> clips;
            ClipData clip;
            size_t notes = 0;
            bool taking = false, full = false;
        };

        //==============================================================================
        /** An element of a tree, as the reading rules see it. */
        struct TreeElement
        {
            int integer (const Name& name, int defaultValue) const { return readInt (element, name.id, defaultValue); }
            juce::String string (const Name& name) const { return element.getStringAttribute (name.id); }

            const juce::XmlElement& element;
        };

        /** Tells the rules a tree's elements, in document order. */
        void readTree (const juce::XmlElement& document, Reading& reading)
        {
            reading.root (TreeElement { document });
            for (auto* child : document.getChildIterator())
            {
                if (hasTag (*child, trackTag))
                {
                    reading.track (TreeElement { *child });
                }
                else if (hasTag (*child, clipTag))
                {
                    reading.clipStart (TreeElement { *child });
                    for (auto* note : child->getChildIterator())
                        if (hasTag (*note, noteTag))
                            reading.note (TreeElement { *note });
                    reading.clipEnd();
                }
            }
        }

        //==============================================================================
        /** An element of text, as the reading rules see it: the values of
            attributes written without references are read in place.
        */
        struct TextElement
        {
            /** Where each name asked for was found (-1: nowhere), which holds
                for as long as elements repeat their names.
            */
            struct Found
            {
                std::array<const Name*, 8> names {};
                std::array<int, 8> places {};
                size_t count = 0;
            };

            /** The attribute of a name: found by its name, or where the
                element before had it when this one repeats its names.
            */
            const SafeXml::Attribute* find (const Name& name) const noexcept
            {
                for (size_t i = 0; i < found.count; ++i)
                    if (found.names[i] == &name)
                        return found.places[i] < 0 ? nullptr : &attributes[(size_t) found.places[i]];

                int place = -1;
                for (size_t i = 0; i < attributes.size() && place < 0; ++i)
                    if (SafeXml::sameText (attributes[i].name, name.text))
                        place = (int) i;

                if (found.count < found.names.size())
                {
                    found.names[found.count] = &name;
                    found.places[found.count++] = place;
                }
                return place < 0 ? nullptr : &attributes[(size_t) place];
            }

            int integer (const Name& name, int defaultValue) const
            {
                const auto* attribute = find (name);
                if (attribute == nullptr)
                    return defaultValue;

                if (attribute->hasReferences)
                    return parseLenientInt (attribute->value());

                // Up to nine digits alone read at once; anything else as
                // parseLenientInt reads it. The text ends at its closing
                // quote, where the reading stops.
                const auto* p = attribute->text.data();
                int value = 0, digits = 0;
                for (; digits < 9 && *p >= '0' && *p <= '9'; ++p, ++digits)
                    value = value * 10 + (*p - '0');

                return digits > 0 && ! (*p >= '0' && *p <= '9') ? value : parseLenientInt (juce::CharPointer_UTF8 (attribute->text.data()));
            }

            juce::String string (const Name& name) const
            {
                const auto* attribute = find (name);
                return attribute != nullptr ? attribute->value() : juce::String();
            }

            const std::vector<SafeXml::Attribute>& attributes;
            Found& found;
        };

        /** True when an element's name is tag in any letter case, as XmlElement's tag compares. */
        bool isTag (std::string_view name, const Name& tag)
        {
            const auto wanted = tag.text;
            if (SafeXml::sameText (name, wanted))
                return true;

            const auto ascii = std::all_of (name.begin(), name.end(), [] (char c) { return (c & 0x80) == 0; });
            if (! ascii)
                return juce::String::fromUTF8 (name.data(), (int) name.size()).equalsIgnoreCase (tag.id.toString());

            return name.size() == wanted.size()
                && std::equal (name.begin(), name.end(), wanted.begin(), [] (char a, char b) {
                       return juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) a) == juce::CharacterFunctions::toUpperCase ((juce::juce_wchar) b);
                   });
        }

        /** Tells the rules the elements of a document's text as the reader
            finds them, as readTree tells those of its tree: the elements a
            tree would leave out (past SafeXml::maxTreeElements) are passed over.
        */
        struct TextReading final : SafeXml::Handler
        {
            void startElement (std::string_view name, const std::vector<SafeXml::Attribute>& attributes, bool namesAsBefore) override
            {
                if (! namesAsBefore)
                    found = {};

                if (skipped > 0 || elements == SafeXml::maxTreeElements)
                {
                    ++skipped;
                    return;
                }

                ++elements;
                ++depth;
                const TextElement element { attributes, found };

                if (depth == 1)
                {
                    isState = name == std::string_view (rootTag);
                    if (isState)
                    {
                        reading.root (element);
                        midiFolderPath = element.string (midiFolderId);
                    }
                }
                else if (isState && depth == 2)
                {
                    inClip = isTag (name, clipTag);
                    if (inClip)
                        reading.clipStart (element);
                    else if (isTag (name, trackTag))
                        reading.track (element);
                }
                else if (inClip && depth == 3 && isTag (name, noteTag))
                {
                    reading.note (element);
                }
            }

            void endElement() override
            {
                if (skipped > 0)
                {
                    --skipped;
                    return;
                }

                if (inClip && depth == 2)
                {
                    reading.clipEnd();
                    inClip = false;
                }
                --depth;
            }

            Reading reading;
            bool isState = false;
            juce::String midiFolderPath;

        private:
            size_t elements = 0;
            int depth = 0, skipped = 0;
            bool inClip = false;
            TextElement::Found found;
        };

        //==============================================================================
        /** Text as JUCE's XmlElement writes it (the characters it writes as
            they are, the others as references), formatted straight into
            memory with room for the longest text: written once, never moved.
        */
        class TextWriter
        {
        public:
            TextWriter (char* begin, size_t room) : start (begin), p (begin), end (begin + room) {}

            size_t written() const noexcept { return static_cast<size_t> (p - start); }

            void raw (std::string_view text)
            {
                jassert (text.size() <= static_cast<size_t> (end - p));
                p = std::copy (text.begin(), text.end(), p);
            }

            void character (char c)
            {
                jassert (p < end);
                *p++ = c;
            }

            void escaped (const juce::String& text)
            {
                for (auto t = text.getCharPointer();;)
                {
                    const auto c = static_cast<juce::uint32> (t.getAndAdvance());
                    if (c == 0)
                        break;

                    if (isLegal (c))
                    {
                        character (static_cast<char> (c));
                        continue;
                    }

                    switch (c)
                    {
                        case '&': raw ("&amp;"); break;
                        case '"': raw ("&quot;"); break;
                        case '>': raw ("&gt;"); break;
                        case '<': raw ("&lt;"); break;
                        default:
                            raw ("&#");
                            number (static_cast<juce::int64> (c));
                            character (';');
                            break;
                    }
                }
            }

            void number (juce::int64 value)
            {
                jassert (end - p >= 20);
                p = std::to_chars (p, end, value).ptr;
            }

            /** name="value" with a space before it. */
            void attribute (std::string_view name, juce::int64 value)
            {
                character (' ');
                raw (name);
                raw ("=\"");
                number (value);
                character ('"');
            }

            void attribute (std::string_view name, const juce::String& value)
            {
                character (' ');
                raw (name);
                raw ("=\"");
                escaped (value);
                character ('"');
            }

            /** A note's element: most of what the text costs. */
            void note (const ClipNote& n)
            {
                raw ("<Note pitch=\"");
                number (n.pitch);
                raw ("\" startTick=\"");
                number (n.startTick);
                raw ("\" lengthTicks=\"");
                number (n.lengthTicks);
                raw ("\" velocity=\"");
                number (n.velocity);
                raw ("\"/>");
            }

            /** The most a note's element takes: four numbers of 11 characters. */
            static constexpr size_t longestNote = 100;

            /** The most one character of a value takes, written as a reference. */
            static constexpr size_t longestCharacter = 10;

        private:
            /** The characters XmlElement writes as they are. */
            static bool isLegal (juce::uint32 c) noexcept
            {
                return c < 128
                    && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')
                        || std::string_view (" .,;:-()_+=?!$#@[]/|*%~{}'\\").find (static_cast<char> (c)) != std::string_view::npos);
            }

            char* start;
            char* p;
            char* end;
        };

        void writeElements (TextWriter& out, const juce::String& midiFolderPath, const ArrangementSnapshot* tracks, const std::vector<const ClipData*>& clips)
        {
            out.raw ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <CarvolinState");

            if (midiFolderPath.isNotEmpty())
                out.attribute ("midiFolderPath", midiFolderPath);

            if (tracks != nullptr)
            {
                if (tracks->numTracks != Arrangement::initialTracks)
                    out.attribute ("tracks", tracks->numTracks);
                if (tracks->midiOut)
                    out.attribute ("midiOut", 1);
                if (tracks->recordTrack != 0)
                    out.attribute ("recordTrack", tracks->recordTrack);
                if (tracks->tempo != Arrangement::defaultTempo)
                    out.attribute ("tempo", tracks->tempo);
                if (tracks->hasLoop())
                {
                    out.attribute ("loopStartQ", tracks->loopStartQ);
                    out.attribute ("loopEndQ", tracks->loopEndQ);
                }
                if (tracks->programs)
                    out.attribute ("programs", 1);
            }

            bool hasChildren = ! clips.empty();
            if (tracks != nullptr)
                for (auto i = 0; i < tracks->numTracks; ++i)
                    hasChildren = hasChildren || tracks->instruments[(size_t) i] != Instruments::defaultItemId;

            if (! hasChildren)
            {
                out.raw ("/>");
                return;
            }

            out.raw (">");

            if (tracks != nullptr)
            {
                for (auto i = 0; i < tracks->numTracks; ++i)
                {
                    if (tracks->instruments[(size_t) i] == Instruments::defaultItemId)
                        continue;

                    out.raw ("<Track");
                    out.attribute ("number", i + 1);
                    out.attribute ("instrument", tracks->instruments[(size_t) i]);
                    out.raw ("/>");
                }
            }

            for (const auto* clip : clips)
            {
                out.raw ("<Clip");
                out.attribute ("track", clip->track);
                out.attribute ("startQ", clip->startQ);
                out.attribute ("lengthQ", clip->lengthQ);

                if (Scales::isValid (clip->scale, clip->scaleRoot))
                {
                    out.attribute ("scale", juce::String (Scales::all[(size_t) clip->scale].id));
                    out.attribute ("scaleRoot", clip->scaleRoot);
                }

                if (clip->notes.empty())
                {
                    out.raw ("/>");
                    continue;
                }

                out.raw (">");
                for (const auto& note : clip->notes)
                    out.note (note);
                out.raw ("</Clip>");
            }

            out.raw ("</CarvolinState>");
        }

        /** The most a document's text can take: a header, the root with its
            attributes, a track element per track, and per clip its element
            (two names of a scale, six numbers) and its notes.
        */
        size_t longestDocumentText (const juce::String& midiFolderPath, const std::vector<const ClipData*>& clips)
        {
            size_t room = 512 + TextWriter::longestCharacter * (size_t) midiFolderPath.length() + 64 * Arrangement::maxTracks;
            for (const auto* clip : clips)
                room += 256 + TextWriter::longestNote * clip->notes.size();
            return room;
        }

        void appendDocumentText (const juce::String& midiFolderPath, const ArrangementSnapshot* tracks, const std::vector<const ClipData*>& clips,
                                 juce::MemoryBlock& block)
        {
            const auto start = block.getSize();
            block.setSize (start + longestDocumentText (midiFolderPath, clips), false);
            TextWriter out (static_cast<char*> (block.getData()) + start, block.getSize() - start);
            writeElements (out, midiFolderPath, tracks, clips);
            block.setSize (start + out.written(), false);
        }
    } // namespace

    //==============================================================================
    std::unique_ptr<juce::XmlElement> write (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath)
    {
        return createDocument (midiFolderPath, &arrangement, arrangement.clipData());
    }

    std::unique_ptr<juce::XmlElement> writeClips (const juce::String& midiFolderPath, const std::vector<const ClipData*>& clips)
    {
        return createDocument (midiFolderPath, nullptr, clips);
    }

    size_t longestText (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath)
    {
        return longestDocumentText (midiFolderPath, arrangement.clipData());
    }

    size_t writeText (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath, char* out, size_t room)
    {
        const auto clips = arrangement.clipData();
        jassert (room >= longestDocumentText (midiFolderPath, clips));
        TextWriter writer (out, room);
        writeElements (writer, midiFolderPath, &arrangement, clips);
        return writer.written();
    }

    void writeText (const ArrangementSnapshot& arrangement, const juce::String& midiFolderPath, juce::MemoryBlock& out)
    {
        appendDocumentText (midiFolderPath, &arrangement, arrangement.clipData(), out);
    }

    void writeClipsText (const juce::String& midiFolderPath, const std::vector<const ClipData*>& clips, juce::MemoryBlock& out)
    {
        appendDocumentText (midiFolderPath, nullptr, clips, out);
    }

    ArrangementSnapshot read (const juce::XmlElement* document)
    {
        if (! isStateDocument (document))
            return {};

        Reading reading;
        readTree (*document, reading);
        return reading.takeArrangement();
    }

    TextRead readText (std::string_view text)
    {
        TextReading reading;
        TextRead result;
        result.isDocument = SafeXml::read (text, reading);
        if (result.isDocument && reading.isState)
        {
            result.isState = true;
            result.arrangement = reading.reading.takeArrangement();
            result.midiFolderPath = reading.midiFolderPath;
        }
        return result;
    }

    bool isStateDocument (const juce::XmlElement* document) noexcept
    {
        return document != nullptr && document->getTagName() == rootTag;
    }

    std::vector<ClipData> readClips (const juce::XmlElement* document)
    {
        if (! isStateDocument (document))
            return {};

        Reading reading;
        readTree (*document, reading);
        return reading.takeClips();
    }

    int readInt (const juce::XmlElement& element, const juce::Identifier& name, int defaultValue)
    {
        if (! element.hasAttribute (name.toString()))
            return defaultValue;

        return parseLenientInt (element.getStringAttribute (name));
    }

    int parseLenientInt (const juce::String& text) noexcept
    {
        return parseLenientInt (text.getCharPointer());
    }

    int parseLenientInt (juce::CharPointer_UTF8 p) noexcept
    {
        // White space as JUCE sees it; a space or a printable ASCII
        // character is told at once.
        for (;;)
        {
            const auto c = static_cast<juce::uint8> (*p.getAddress());
            if (c == ' ')
                ++p;
            else if (c > ' ' && c < 0x7f)
                break;
            else if (p.isWhitespace())
                ++p;
            else
                break;
        }

        const auto* q = p.getAddress();
        bool negative = false;
        if (*q == '-' || *q == '+')
        {
            negative = *q == '-';
            ++q;
        }

        // Accumulate toward the sign so that the most negative value fits too.
        constexpr juce::int64 limit = juce::int64 { std::numeric_limits<int>::max() } + 1;
        juce::int64 magnitude = 0;
        for (; *q >= '0' && *q <= '9'; ++q)
            magnitude = juce::jmin (limit, magnitude * 10 + (*q - '0'));

        const auto value = negative ? -magnitude : magnitude;
        return IntRange::saturate (value);
    }
} // namespace StateDocument
