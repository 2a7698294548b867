#include "model/SafeXml.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <unordered_set>

namespace SafeXml
{
    namespace
    {
        bool isBlank (char c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

        // The characters XML names start and go on with (those JUCE's XmlElement takes).
        bool isNameStart (juce::uint32 c) noexcept
        {
            return c == ':' || c == '_' || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= 0xc0 && c <= 0xd6)
                || (c >= 0xd8 && c <= 0xf6) || (c >= 0xf8 && c <= 0x2ff) || (c >= 0x370 && c <= 0x37d) || (c >= 0x37f && c <= 0x1fff)
                || (c >= 0x200c && c <= 0x200d) || (c >= 0x2070 && c <= 0x218f) || (c >= 0x2c00 && c <= 0x2fef)
                || (c >= 0x3001 && c <= 0xd7ff) || (c >= 0xf900 && c <= 0xfdcf) || (c >= 0xfdf0 && c <= 0xfffd)
                || (c >= 0x10000 && c <= 0xeffff);
        }

        bool isNameChar (juce::uint32 c) noexcept
        {
            return isNameStart (c) || c == '-' || c == '.' || c == 0xb7 || (c >= '0' && c <= '9') || (c >= 0x300 && c <= 0x36f)
                || (c >= 0x203f && c <= 0x2040);
        }

        // The bytes of white space, and those a value's text ends at or must look at.
        constexpr auto byteTable = [] (std::string_view bytes) {
            std::array<bool, 256> table {};
            for (const auto c : bytes)
                table[static_cast<juce::uint8> (c)] = true;
            return table;
        };
        constexpr auto isBlankByte = byteTable (" \t\r\n");
        constexpr auto endsDoubleQuotedValue = byteTable ("\"<&");
        constexpr auto endsSingleQuotedValue = byteTable ("'<&");

        // What each ASCII character may be in a name.
        constexpr juce::uint8 startsName = 1, goesOnInName = 2;
        const auto asciiName = [] {
            std::array<juce::uint8, 128> table {};
            for (juce::uint32 c = 0; c < 128; ++c)
                table[c] = static_cast<juce::uint8> ((isNameStart (c) ? startsName : 0) | (isNameChar (c) ? goesOnInName : 0));
            return table;
        }();

        /** A character a reference may stand for: XML's characters but 0. */
        bool isReferableChar (juce::uint32 c) noexcept
        {
            return c > 0 && c <= 0x10ffff && ! (c >= 0xd800 && c <= 0xdfff);
        }

        /** The character a reference stands for (text at pos is just after
            its '&'), moving pos past it; 0 when it is no reference XML allows.
        */
        juce::uint32 referenceAt (std::string_view text, size_t& pos) noexcept
        {
            static constexpr std::pair<std::string_view, char> predefined[] {
                { "amp;", '&' }, { "lt;", '<' }, { "gt;", '>' }, { "quot;", '"' }, { "apos;", '\'' }
            };

            for (const auto& [name, character] : predefined)
            {
                if (text.substr (pos, name.size()) == name)
                {
                    pos += name.size();
                    return static_cast<juce::uint32> (character);
                }
            }

            if (pos >= text.size() || text[pos] != '#')
                return 0;

            ++pos;
            const auto hex = pos < text.size() && (text[pos] == 'x' || text[pos] == 'X');
            if (hex)
                ++pos;

            juce::uint32 value = 0;
            size_t digits = 0;
            for (; pos < text.size(); ++pos, ++digits)
            {
                const auto c = text[pos];
                const auto digit = hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (juce::uint8) c)
                                       : (c >= '0' && c <= '9' ? c - '0' : -1);
                if (digit < 0)
                    break;

                // Beyond U+10FFFF already: no need to read on, and no overflow.
                if (value > 0x10ffff)
                    return 0;

                value = value * (hex ? 16u : 10u) + static_cast<juce::uint32> (digit);
            }

            if (digits == 0 || pos >= text.size() || text[pos] != ';' || ! isReferableChar (value))
                return 0;

            ++pos;
            return value;
        }

        /** Text with its references (all of them valid) replaced. */
        juce::String decoded (std::string_view text)
        {
            juce::String out;
            size_t pos = 0;
            while (pos < text.size())
            {
                const auto amp = text.find ('&', pos);
                const auto end = amp == std::string_view::npos ? text.size() : amp;
                out += juce::String::fromUTF8 (text.data() + pos, static_cast<int> (end - pos));
                pos = end;
                if (pos < text.size())
                {
                    ++pos;
                    out << juce::String::charToString (static_cast<juce::juce_wchar> (referenceAt (text, pos)));
                }
            }
            return out;
        }

        /** The walk over one document. Every step moves forward or stops:
            the text is read once, and nothing reads beyond its end.
        */
        class Reader
        {
        public:
            Reader (std::string_view t, Handler& h) : text (t), handler (h) {}

            bool readDocument()
            {
                // A byte order mark, white space and an XML declaration may come first.
                if (startsWith ("\xef\xbb\xbf"))
                    pos += 3;

                skipBlanks();
                if (startsWith ("<?xml") && (pos + 5 >= text.size() || isBlank (text[pos + 5]) || text[pos + 5] == '?'))
                    if (! skipPast ("?>"))
                        return false;

                if (! readMisc())
                    return false;

                // What follows the root is not read, as JUCE's parser never read it.
                return readElementTree();
            }

        private:
            bool atEnd() const noexcept { return pos >= text.size(); }
            char peek (size_t ahead = 0) const noexcept { return pos + ahead < text.size() ? text[pos + ahead] : '\0'; }
            bool startsWith (std::string_view s) const noexcept { return text.substr (pos, s.size()) == s; }

            void skipBlanks() noexcept
            {
                while (! atEnd() && isBlank (text[pos]))
                    ++pos;
            }

            /** Moves past the next end, or fails when there is none. */
            bool skipPast (std::string_view end) noexcept
            {
                const auto found = text.find (end, pos);
                if (found == std::string_view::npos)
                    return false;

                pos = found + end.size();
                return true;
            }

            /** The code point at pos (the text is valid UTF-8), and its size in bytes. */
            std::pair<juce::uint32, size_t> codePoint() const noexcept
            {
                const auto lead = static_cast<juce::uint8> (text[pos]);
                if (lead < 0x80)
                    return { lead, 1 };

                const size_t size = lead >= 0xf0 ? 4 : (lead >= 0xe0 ? 3 : 2);
                juce::uint32 value = lead & (size == 4 ? 0x07u : (size == 3 ? 0x0fu : 0x1fu));
                for (size_t i = 1; i < size && pos + i < text.size(); ++i)
                    value = (value << 6) | (static_cast<juce::uint8> (text[pos + i]) & 0x3fu);
                return { value, size };
            }

            /** True when the text at p starts with name, which lies earlier in
                the text, and p has at least name's size and one byte after it.
            */
            bool sameBytes (const char* p, std::string_view name) const noexcept
            {
                // Up to sixteen bytes compared as two words, when the text goes on that far.
                const auto size = name.size();
                if (size <= 16 && p + 16 <= text.data() + text.size())
                {
                    juce::uint64 a[2], b[2];
                    std::memcpy (a, p, 16);
                    std::memcpy (b, name.data(), 16);
                    const auto mask = [] (size_t bytes) { return bytes >= 8 ? ~juce::uint64 {} : (juce::uint64 { 1 } << (8 * bytes)) - 1; };
                    return ((a[0] ^ b[0]) & mask (size)) == 0 && ((a[1] ^ b[1]) & mask (size > 8 ? size - 8 : 0)) == 0;
                }

                return std::memcmp (p, name.data(), size) == 0;
            }

            /** The name expected at pos (one met and counted before), when the
                text repeats it and goes on with what ends a name: what readName
                would find. False, and pos unmoved, otherwise.
            */
            bool readExpectedName (std::string_view& name, std::string_view expected) noexcept
            {
                if (expected.empty() || expected.size() >= text.size() - pos || ! sameBytes (text.data() + pos, expected))
                    return false;

                const auto after = static_cast<juce::uint8> (text[pos + expected.size()]);
                if (after >= 0x80 || (asciiName[after] & goesOnInName) != 0)
                    return false;

                name = text.substr (pos, expected.size());
                pos += expected.size();
                return true;
            }

            bool readName (std::string_view& name)
            {
                const auto start = pos;
                while (! atEnd())
                {
                    // Most names are ASCII: a look in a table each.
                    auto flag = pos == start ? startsName : goesOnInName;
                    auto byte = static_cast<juce::uint8> (text[pos]);
                    while (byte < 0x80 && (asciiName[byte] & flag) != 0)
                    {
                        flag = goesOnInName;
                        if (++pos == text.size())
                            break;
                        byte = static_cast<juce::uint8> (text[pos]);
                    }

                    if (atEnd() || byte < 0x80)
                        break;

                    const auto [c, size] = codePoint();
                    if (! (pos == start ? isNameStart (c) : isNameChar (c)))
                        break;
                    pos += size;
                }

                name = text.substr (start, pos - start);
                if (name.empty())
                    return false;

                // A document names few things many times: one met before is
                // recognised by a look at the place of its first and last
                // letters and length, without hashing.
                auto& known = knownNames[(static_cast<size_t> (static_cast<juce::uint8> (name.front())) * 31
                                          + static_cast<size_t> (static_cast<juce::uint8> (name.back())) * 7 + name.size())
                                         % knownNames.size()];
                if (sameText (known, name))
                    return true;

                // JUCE keeps every name of an element or attribute in one
                // sorted pool for good, each new one inserted in place.
                if (distinctNames.size() < maxDistinctNames)
                    distinctNames.insert (name);
                else if (distinctNames.count (name) == 0)
                    return false;

                known = name;
                return true;
            }

            /** Comments, processing instructions and white space, and one DOCTYPE. */
            bool readMisc()
            {
                for (;;)
                {
                    skipBlanks();

                    if (startsWith ("<!--"))
                    {
                        pos += 4;
                        if (! skipPast ("-->"))
                            return false;
                    }
                    else if (startsWith ("<?"))
                    {
                        if (! readProcessingInstruction())
                            return false;
                    }
                    else if (! seenDoctype && startsWith ("<!DOCTYPE"))
                    {
                        seenDoctype = true;
                        if (! readDoctype())
                            return false;
                    }
                    else
                    {
                        return true;
                    }
                }
            }

            bool readProcessingInstruction()
            {
                pos += 2;
                std::string_view target;
                if (! readName (target))
                    return false;

                return skipPast ("?>");
            }

            /** <!DOCTYPE name (SYSTEM "..." | PUBLIC "..." "...")? [internal subset]? >
                The subset may declare elements, attribute lists and notations,
                which are passed over; it may not declare entities.
            */
            bool readDoctype()
            {
                pos += 9;
                if (! isBlank (peek()))
                    return false;

                skipBlanks();
                std::string_view name;
                if (! readName (name))
                    return false;

                for (;;)
                {
                    skipBlanks();
                    const auto c = peek();

                    if (c == '>')
                    {
                        ++pos;
                        return true;
                    }

                    if (c == '"' || c == '\'')
                    {
                        if (! skipQuoted())
                            return false;
                    }
                    else if (c == '[')
                    {
                        ++pos;
                        if (! readInternalSubset())
                            return false;
                    }
                    else if (startsWith ("SYSTEM") || startsWith ("PUBLIC"))
                    {
                        pos += 6;
                    }
                    else
                    {
                        return false;
                    }
                }
            }

            bool skipQuoted() noexcept
            {
                const auto quote = text[pos++];
                const auto close = text.find (quote, pos);
                if (close == std::string_view::npos)
                    return false;

                pos = close + 1;
                return true;
            }

            bool readInternalSubset()
            {
                for (;;)
                {
                    skipBlanks();

                    if (peek() == ']')
                    {
                        ++pos;
                        return true;
                    }

                    if (startsWith ("<!--"))
                    {
                        pos += 4;
                        if (! skipPast ("-->"))
                            return false;
                    }
                    else if (startsWith ("<?"))
                    {
                        if (! readProcessingInstruction())
                            return false;
                    }
                    else if (startsWith ("<!ELEMENT") || startsWith ("<!ATTLIST") || startsWith ("<!NOTATION"))
                    {
                        // Up to the '>' that ends it, passing over quoted literals.
                        pos += 2;
                        for (;;)
                        {
                            if (atEnd())
                                return false;

                            const auto c = text[pos];
                            if (c == '>')
                            {
                                ++pos;
                                break;
                            }

                            if (c == '"' || c == '\'')
                            {
                                if (! skipQuoted())
                                    return false;
                            }
                            else if (c == '%' || c == '<')
                            {
                                return false;
                            }
                            else
                            {
                                ++pos;
                            }
                        }
                    }
                    else
                    {
                        // <!ENTITY, a parameter entity reference, or anything else.
                        return false;
                    }
                }
            }

            /** A reference after its '&': appends the character it stands for. */
            bool readReference (juce::String& out)
            {
                const auto character = referenceAt (text, pos);
                if (character == 0)
                    return false;

                out << juce::String::charToString (static_cast<juce::juce_wchar> (character));
                return true;
            }

            /** Text from pos up to the next '<' (or, in an attribute value, the
                closing quote), references replaced.
            */
            bool readCharacters (juce::String& out, char stop)
            {
                while (! atEnd())
                {
                    const auto next = text.find_first_of (stop == '<' ? std::string_view ("<&") : (stop == '"' ? std::string_view ("\"<&") : std::string_view ("'<&")), pos);
                    const auto end = next == std::string_view::npos ? text.size() : next;
                    out += juce::String::fromUTF8 (text.data() + pos, static_cast<int> (end - pos));
                    pos = end;

                    if (atEnd() || text[pos] == stop)
                        return true;

                    if (text[pos] == '<')
                        return false; // only in attribute values: XML allows no '<' there

                    ++pos;
                    if (! readReference (out))
                        return false;
                }

                return true;
            }

            /** The attributes of a start tag (pos is just after its name), up
                to its '>' or "/>". The hot loop of a document of many notes:
                it walks the text with a pointer of its own.
            */
            bool readAttributes (std::vector<Attribute>& attributes, bool& empty)
            {
                if (! names.empty())
                    names.clear();
                attributesAsExpected = true;

                const char* const begin = text.data();
                const char* const end = begin + text.size();
                const auto skip = [end] (const char* p) {
                    while (p < end && isBlankByte[static_cast<juce::uint8> (*p)])
                        ++p;
                    return p;
                };

                for (auto* p = begin + pos;;)
                {
                    const auto spaced = p < end && isBlankByte[static_cast<juce::uint8> (*p)];
                    p = skip (p);
                    if (p == end)
                        return false;

                    if (*p == '>')
                    {
                        pos = static_cast<size_t> (p + 1 - begin);
                        empty = false;
                        return true;
                    }

                    if (*p == '/' && p + 1 < end && p[1] == '>')
                    {
                        pos = static_cast<size_t> (p + 2 - begin);
                        empty = true;
                        return true;
                    }

                    if (! spaced)
                        return false;

                    Attribute attribute;
                    pos = static_cast<size_t> (p - begin);
                    const auto index = attributes.size();
                    if (index < previous.attributes.size() && readExpectedName (attribute.name, previous.attributes[index]))
                    {
                        // The names so far are those of the element before,
                        // which had each once: this one is new.
                    }
                    else
                    {
                        if (! readName (attribute.name))
                            return false;
                        attributesAsExpected = false;
                    }

                    p = skip (begin + pos);
                    if (p == end || *p != '=')
                        return false;

                    p = skip (p + 1);
                    if (p == end || (*p != '"' && *p != '\''))
                        return false;

                    // The value, up to its closing quote; every reference in it
                    // must be one XML allows.
                    const auto& stops = *p++ == '"' ? endsDoubleQuotedValue : endsSingleQuotedValue;
                    const auto* value = p;
                    for (;;)
                    {
                        while (p < end && ! stops[static_cast<juce::uint8> (*p)])
                            ++p;

                        if (p == end || *p == '<')
                            return false; // cut off, or a '<', which XML allows in no value

                        if (*p != '&')
                            break; // the closing quote

                        attribute.hasReferences = true;
                        auto at = static_cast<size_t> (p + 1 - begin);
                        if (referenceAt (text, at) == 0)
                            return false;
                        p = begin + at;
                    }

                    attribute.text = std::string_view (value, static_cast<size_t> (p - value));
                    ++p;

                    // An attribute named twice is not XML; as JUCE's parser did,
                    // the first one counts.
                    if (attributesAsExpected || isNewName (attributes, attribute.name))
                        attributes.push_back (attribute);
                }
            }

            /** True when no attribute read so far has this name. */
            bool isNewName (const std::vector<Attribute>& attributes, std::string_view name)
            {
                // Elements have a few attributes: a look at each is quickest,
                // and only an element with very many needs the set.
                if (attributes.size() < 16)
                    return std::none_of (attributes.begin(), attributes.end(), [name] (const Attribute& a) { return sameText (a.name, name); });

                if (names.size() < attributes.size())
                {
                    names.clear();
                    for (const auto& a : attributes)
                        names.insert (a.name);
                }
                return names.insert (name).second;
            }

            /** The root and everything inside it, without recursion. */
            bool readElementTree()
            {
                int depth = 0;
                std::vector<Attribute> attributes;
                juce::String pendingText;

                const auto flushText = [&] {
                    if (pendingText.isEmpty())
                        return;
                    if (pendingText.containsNonWhitespaceChars())
                        handler.text (pendingText);
                    pendingText.clear();
                };

                do
                {
                    if (peek() != '<')
                    {
                        // Character data: only inside an element.
                        if (depth == 0 || ! readCharacters (pendingText, '<') || atEnd())
                            return false;
                        continue;
                    }

                    // What follows '<' tells which markup this can be.
                    const auto next = peek (1);
                    if (next == '!' && depth > 0 && startsWith ("<!--"))
                    {
                        pos += 4;
                        if (! skipPast ("-->"))
                            return false;
                    }
                    else if (next == '!' && depth > 0 && startsWith ("<![CDATA["))
                    {
                        pos += 9;
                        const auto close = text.find ("]]>", pos);
                        if (close == std::string_view::npos)
                            return false;

                        pendingText += juce::String::fromUTF8 (text.data() + pos, static_cast<int> (close - pos));
                        pos = close + 3;
                    }
                    else if (next == '?' && depth > 0)
                    {
                        if (! readProcessingInstruction())
                            return false;
                    }
                    else if (next == '/')
                    {
                        // An end tag ends the innermost element. XML wants it to
                        // repeat that element's name; JUCE's parser never asked,
                        // and nothing depends on it, so neither does this reader.
                        pos += 2;
                        std::string_view name;
                        if (depth == 0 || ! readName (name))
                            return false;

                        skipBlanks();
                        if (peek() != '>')
                            return false;

                        ++pos;
                        flushText();
                        --depth;
                        handler.endElement();
                    }
                    else
                    {
                        ++pos;
                        std::string_view name;
                        bool empty = false;
                        attributes.clear();
                        if (depth >= maxDepth)
                            return false;
                        const auto nameAsExpected = readExpectedName (name, previous.name);
                        if (! (nameAsExpected || readName (name)) || ! readAttributes (attributes, empty))
                            return false;

                        // What the next element is likely to repeat.
                        const auto namesAsBefore = nameAsExpected && attributesAsExpected && previous.attributes.size() == attributes.size();
                        previous.name = name;
                        if (! namesAsBefore)
                        {
                            previous.attributes.clear();
                            for (const auto& attribute : attributes)
                                previous.attributes.push_back (attribute.name);
                        }

                        flushText();
                        handler.startElement (name, attributes, namesAsBefore);

                        if (empty)
                            handler.endElement();
                        else
                            ++depth;
                    }
                }
                while (depth > 0);

                return true;
            }

            std::string_view text;
            Handler& handler;
            size_t pos = 0;
            std::unordered_set<std::string_view> names; // of an element with many attributes
            std::unordered_set<std::string_view> distinctNames;
            std::array<std::string_view, 64> knownNames;

            // The names of the element read last, which the next one is likely
            // to repeat; whether the name read last and every attribute name of
            // the element being read were the ones expected.
            struct
            {
                std::string_view name;
                std::vector<std::string_view> attributes;
            } previous;
            bool attributesAsExpected = false;
            bool seenDoctype = false;
        };
    } // namespace

    juce::String Attribute::value() const
    {
        return hasReferences ? decoded (text) : juce::String::fromUTF8 (text.data(), static_cast<int> (text.size()));
    }

    bool read (std::string_view text, Handler& handler)
    {
        text = text.substr (0, text.find ('\0'));
        if (text.size() > static_cast<size_t> (std::numeric_limits<int>::max()) || ! isValidUtf8 (text.data(), text.size()))
            return false;

        return Reader (text, handler).readDocument();
    }

    bool isValidUtf8 (const void* bytes, size_t size) noexcept
    {
        const auto* p = static_cast<const juce::uint8*> (bytes);
        const auto* end = p + size;

        while (p < end)
        {
            // Thirty-two ASCII characters at a time.
            if (end - p >= 32)
            {
                juce::uint64 words[4];
                std::memcpy (words, p, 32);
                if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080ull) == 0)
                {
                    p += 32;
                    continue;
                }
            }

            const auto lead = *p++;
            if (lead < 0x80)
                continue;

            int extra = 0;
            juce::uint32 value = 0;
            if ((lead & 0xe0) == 0xc0)
            {
                extra = 1;
                value = lead & 0x1fu;
            }
            else if ((lead & 0xf0) == 0xe0)
            {
                extra = 2;
                value = lead & 0x0fu;
            }
            else if ((lead & 0xf8) == 0xf0)
            {
                extra = 3;
                value = lead & 0x07u;
            }
            else
                return false;

            if (end - p < extra)
                return false;

            for (int i = 0; i < extra; ++i)
            {
                if ((p[i] & 0xc0) != 0x80)
                    return false;
                value = (value << 6) | (p[i] & 0x3fu);
            }

            // Overlong forms, surrogates and values beyond Unicode.
            constexpr juce::uint32 smallest[] = { 0, 0x80, 0x800, 0x10000 };
            if (value < smallest[extra] || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
                return false;

            p += extra;
        }

        return true;
    }
} // namespace SafeXml
