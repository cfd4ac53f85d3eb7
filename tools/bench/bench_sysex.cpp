#include "BenchCase.h"
#include "device/CMotifES_Buffer.h"
#include "device/SysexTemplate.h"
#include "midi/HexText.h"
#include "midi/MidiBufferVector.h"

#include <memory>

namespace {

/// About 1 MB of bulk blocks of a performance: 58 data bytes each, as a part block.
std::shared_ptr<CBuffer> MakeStream(std::size_t targetBytes)
{
    std::string data;
    for (int i = 0; i < 58; ++i) {
        data += HexGroupsText(i, 1, false);
    }
    const std::vector<std::uint8_t> block =
        ParseHexText(BuildSysex("N 0n M #2 %B3 %s X5", {0x310000, data}));
    std::vector<std::uint8_t> bytes;
    bytes.reserve(targetBytes + block.size());
    while (bytes.size() < targetBytes) {
        bytes.insert(bytes.end(), block.begin(), block.end());
    }
    auto stream = std::make_shared<CBuffer>();
    stream->SetData(bytes);
    return stream;
}

// The stream is shared between the prepared work function and nothing else; it lives as long as
// the work function.
const BenchRegistration kSplit{{"split 1 MB SysEx stream", [] {
                                    std::shared_ptr<CBuffer> stream = MakeStream(1 << 20);
                                    return std::function<void()>([stream] {
                                        MidiBufferVector list;
                                        list.Split(*stream, CMotifESBufferFactory());
                                        BenchKeep(&list);
                                    });
                                }}};

const BenchRegistration kHex{{"hex text of 1 MB and back", [] {
                                  std::shared_ptr<CBuffer> stream = MakeStream(1 << 20);
                                  return std::function<void()>([stream] {
                                      const std::string text = stream->GetHexText();
                                      const auto bytes = ParseHexText(text, text.size());
                                      BenchKeep(bytes.data());
                                  });
                              }}};

} // namespace
