/*
 * Parses one HTTP/1.x request from bytes that arrive in pieces. feed() dispatches on m_state.
 * feedHead() buffers up to maxHeadBytes until the blank line, then parseHead() checks the request
 * line and headers and sets m_declaredLength or m_chunked. After that, feedBody() copies exactly
 * the declared length, or feedChunked() steps through size lines, data, CRLFs and trailers,
 * keeping partial lines in m_line. Every error goes through fail(), which sets Failed and drops
 * the buffered bytes, and feed() then takes nothing more.
 */
#include "HttpRequestParser.h"

namespace {

// The longest chunk-size or trailer line accepted, counting its CRLF.
constexpr qsizetype maxChunkLine = 1024;

bool isTokenChar(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    return QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
}

bool isToken(QByteArrayView text)
{
    if (text.isEmpty())
        return false;
    for (char c : text) {
        if (!isTokenChar(c))
            return false;
    }
    return true;
}

// A header value: visible characters, spaces and tabs; no other controls.
bool isFieldValue(QByteArrayView text)
{
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        // Bytes 0x80 and above pass; only C0 controls other than tab, and DEL, are refused.
        if ((u < 0x20 && c != '\t') || u == 0x7f)
            return false;
    }
    return true;
}

std::optional<qint64> decimal(QByteArrayView text)
{
    // At most 18 digits, so the value stays below 10^18 and cannot overflow qint64.
    if (text.isEmpty() || text.size() > 18)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::optional<qint64> hexadecimal(QByteArrayView text)
{
    // At most 15 hex digits, so the value stays below 2^60.
    if (text.isEmpty() || text.size() > 15)
        return std::nullopt;
    qint64 value = 0;
    for (char c : text) {
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

} // namespace

HttpRequestParser::HttpRequestParser(Limits limits)
    : m_limits(limits)
{
}

QByteArray HttpRequestParser::header(QByteArrayView name) const
{
    // Scans in arrival order, so the first of several headers with the same name wins.
    for (const auto &[key, value] : m_headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

void HttpRequestParser::fail(Failure failure)
{
    m_state = State::Failed;
    m_failure = failure;
    // Clearing all three buffers makes heldBytes() zero after a failure.
    m_head.clear();
    m_body.clear();
    m_line.clear();
}

qsizetype HttpRequestParser::feed(QByteArrayView data)
{
    switch (m_state) {
    case State::Head:
        return feedHead(data);
    case State::Body:
        return m_chunked ? feedChunked(data) : feedBody(data);
    case State::Complete:
    case State::Failed:
        // Once the request is finished or has failed, no bytes are taken, so the caller sees any
        // further data as unused.
        return 0;
    }
    return 0;
}

qsizetype HttpRequestParser::feedHead(QByteArrayView data)
{
    // The end of the head may straddle two reads: look from a little before
    // the new bytes.
    const qsizetype before = m_head.size();
    const qsizetype room = m_limits.maxHeadBytes - before;
    const qsizetype taken = std::min<qsizetype>(data.size(), std::max<qsizetype>(room, 0));
    m_head.append(data.first(taken));
    // Going three bytes back is enough to find a CRLFCRLF split across reads. Example: 20 bytes
    // are held, ending in \r\n\r, and the new data is \nBODY. The search starts at 17 and finds
    // the end there, so used = 17 + 4 - 20 = 1 and BODY is left for the next call.
    const qsizetype from = std::max<qsizetype>(before - 3, 0);
    const qsizetype end = m_head.indexOf("\r\n\r\n", from);
    if (end < 0) {
        if (m_head.size() >= m_limits.maxHeadBytes)
            fail(Failure::HeadTooLarge);
        return taken;
    }
    const qsizetype used = end + 4 - before;
    // The head is cut before the blank line, so the last header line keeps no trailing CR.
    m_head.truncate(end);
    if (!parseHead())
        return used;
    m_headComplete = true;
    m_head.clear();
    if (m_chunked) {
        m_state = State::Body;
    } else if (m_declaredLength.value_or(0) > m_limits.maxBodyBytes) {
        fail(Failure::BodyTooLarge);
    } else if (m_declaredLength.value_or(0) == 0) {
        m_state = State::Complete;
    } else {
        // Nothing is set aside for the declared length: a body that never
        // comes must not hold memory.
        m_state = State::Body;
    }
    return used;
}

bool HttpRequestParser::parseHead()
{
    const QList<QByteArray> lines = m_head.split('\n');
    for (const QByteArray &line : lines) {
        // Every line but the last must end in CR, so a bare LF inside the head is refused; the
        // last line lost its CR when the terminator was cut off.
        if (!line.endsWith('\r') && &line != &lines.last()) {
            fail(Failure::Malformed);
            return false;
        }
    }
    auto lineAt = [&](qsizetype i) {
        QByteArrayView line(lines[i]);
        return line.endsWith('\r') ? line.chopped(1) : line;
    };

    // METHOD SP request-target SP HTTP/1.x
    const QByteArrayView requestLine = lineAt(0);
    const qsizetype firstSpace = requestLine.indexOf(' ');
    const qsizetype lastSpace = requestLine.lastIndexOf(' ');
    // firstSpace > 0 requires a method, and lastSpace > firstSpace + 1 requires a non-empty target
    // between two distinct spaces.
    if (firstSpace <= 0 || lastSpace <= firstSpace + 1) {
        fail(Failure::Malformed);
        return false;
    }
    const QByteArrayView method = requestLine.first(firstSpace);
    const QByteArrayView target = requestLine.sliced(firstSpace + 1, lastSpace - firstSpace - 1);
    const QByteArrayView version = requestLine.sliced(lastSpace + 1);
    if (!isToken(method) || (version != "HTTP/1.1" && version != "HTTP/1.0") || !target.startsWith('/')) {
        fail(Failure::Malformed);
        return false;
    }
    for (char c : target) {
        const auto u = static_cast<unsigned char>(c);
        // Spaces inside the target also land here: in GET /a b HTTP/1.1 the target is /a b, and it
        // is refused.
        if (u <= 0x20 || u >= 0x7f) {
            fail(Failure::Malformed);
            return false;
        }
    }
    m_method = method.toByteArray();
    m_target = target.toByteArray();

    bool sawLength = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArrayView line = lineAt(i);
        const qsizetype colon = line.indexOf(':');
        // No folded lines, no space before the colon.
        if (colon <= 0 || !isToken(line.first(colon))) {
            fail(Failure::Malformed);
            return false;
        }
        const QByteArrayView value = line.sliced(colon + 1).trimmed();
        if (!isFieldValue(value)) {
            fail(Failure::Malformed);
            return false;
        }
        const QByteArray name = line.first(colon).toByteArray();
        m_headers.append({name, value.toByteArray()});
        if (name.compare("content-length", Qt::CaseInsensitive) == 0) {
            const auto length = decimal(value);
            // Repeated Content-Length headers are accepted only with the same value: 5 twice
            // passes, but 5 then 6 fails.
            if (!length || (sawLength && *length != *m_declaredLength)) {
                fail(Failure::Malformed);
                return false;
            }
            sawLength = true;
            m_declaredLength = length;
        } else if (name.compare("transfer-encoding", Qt::CaseInsensitive) == 0) {
            // Only a single Transfer-Encoding of chunked is read; any other coding, or a second
            // such header, is refused.
            if (value.compare("chunked", Qt::CaseInsensitive) != 0 || m_chunked) {
                fail(Failure::UnsupportedEncoding);
                return false;
            }
            m_chunked = true;
        }
    }
    // Both a length and chunks: the two ends could read different requests.
    if (m_chunked && sawLength) {
        fail(Failure::Malformed);
        return false;
    }
    if (m_chunked)
        m_declaredLength.reset();
    return true;
}

bool HttpRequestParser::appendBody(QByteArrayView bytes)
{
    // The limit is checked before appending, so m_body never grows past maxBodyBytes.
    if (m_body.size() + bytes.size() > m_limits.maxBodyBytes) {
        fail(Failure::BodyTooLarge);
        return false;
    }
    m_body.append(bytes);
    return true;
}

qsizetype HttpRequestParser::feedBody(QByteArrayView data)
{
    // Only reached with a positive declared length. It takes no more than the bytes still missing,
    // so anything after the body stays unused.
    const qsizetype wanted = *m_declaredLength - m_body.size();
    const qsizetype taken = std::min<qsizetype>(wanted, data.size());
    m_body.append(data.first(taken));
    if (m_body.size() == *m_declaredLength)
        m_state = State::Complete;
    return taken;
}

qsizetype HttpRequestParser::feedChunked(QByteArrayView data)
{
    qsizetype used = 0;
    // Loops until the data runs out or the request completes or fails, so bytes after the final
    // empty trailer line are not taken.
    while (used < data.size() && m_state == State::Body) {
        const QByteArrayView rest = data.sliced(used);
        if (m_chunkStep == ChunkStep::Data) {
            const qsizetype taken = std::min<qsizetype>(m_chunkLeft, rest.size());
            if (!appendBody(rest.first(taken)))
                return used + taken;
            used += taken;
            m_chunkLeft -= taken;
            if (m_chunkLeft == 0)
                m_chunkStep = ChunkStep::DataEnd;
            continue;
        }
        // The other steps read a line.
        const qsizetype newline = rest.indexOf('\n');
        const qsizetype taken = newline < 0 ? rest.size() : newline + 1;
        // The line limit also holds across reads, because m_line keeps a partial line until its LF
        // arrives.
        if (m_line.size() + taken > maxChunkLine) {
            fail(Failure::Malformed);
            return used + taken;
        }
        m_line.append(rest.first(taken));
        used += taken;
        if (newline < 0)
            continue;
        // The LF must follow a CR, so a line ending in a bare LF fails as malformed.
        if (!m_line.endsWith("\r\n")) {
            fail(Failure::Malformed);
            return used;
        }
        const QByteArrayView line = QByteArrayView(m_line).chopped(2);
        switch (m_chunkStep) {
        case ChunkStep::Size: {
            const qsizetype extension = line.indexOf(';');
            // Chunk extensions after ';' are ignored. Example: 1a;x=y gives a 26-byte chunk.
            const auto size = hexadecimal(extension < 0 ? line : line.first(extension));
            if (!size) {
                fail(Failure::Malformed);
                return used;
            }
            // The whole announced chunk is checked against the limit before its data arrives.
            if (m_body.size() + *size > m_limits.maxBodyBytes) {
                fail(Failure::BodyTooLarge);
                return used;
            }
            m_chunkLeft = *size;
            // A zero-size chunk ends the data; trailer lines then follow until an empty line.
            m_chunkStep = *size == 0 ? ChunkStep::Trailer : ChunkStep::Data;
            break;
        }
        case ChunkStep::DataEnd:
            if (!line.isEmpty()) {
                fail(Failure::Malformed);
                return used;
            }
            m_chunkStep = ChunkStep::Size;
            break;
        case ChunkStep::Trailer:
            // Trailer fields are read and dropped; an empty line ends them.
            if (line.isEmpty())
                m_state = State::Complete;
            break;
        case ChunkStep::Data:
            break;
        }
        m_line.clear();
    }
    return used;
}
