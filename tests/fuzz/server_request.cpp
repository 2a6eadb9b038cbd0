// The account server's request parser, fed the input in two pieces (as a
// connection delivers it) with small limits so the limit paths are reached.
#include "FuzzCheck.h"
#include "HttpRequestParser.h"

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const QByteArrayView all(reinterpret_cast<const char *>(data + 1), static_cast<qsizetype>(size - 1));
    const qsizetype split = std::min<qsizetype>(data[0], all.size());
    HttpRequestParser parser({512, 256});
    qsizetype offset = 0;
    for (QByteArrayView piece : {all.first(split), all.sliced(split)}) {
        qsizetype at = 0;
        while (at < piece.size()) {
            const qsizetype used = parser.feed(piece.sliced(at));
            FUZZ_CHECK(used >= 0 && used <= piece.size() - at);
            if (used == 0)
                break;
            at += used;
        }
        offset += at;
    }
    FUZZ_CHECK(offset <= all.size());
    FUZZ_CHECK(parser.body().size() <= 256);
    if (parser.state() == HttpRequestParser::State::Complete) {
        FUZZ_CHECK(parser.headComplete());
        FUZZ_CHECK(parser.target().startsWith('/'));
        if (parser.declaredLength())
            FUZZ_CHECK(parser.body().size() == *parser.declaredLength());
    }
    return 0;
}
