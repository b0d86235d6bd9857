#include "formats/InputBuffer.h"

#include <algorithm>
#include <cstring>

namespace stelvane {

TInputBuffer::TInputBuffer(TByteSource& Source)
    : source(Source), buffer(std::make_unique_for_overwrite<char[]>(Capacity + Slack)) {
  std::memset(buffer.get(), 0, Slack);
}

bool TInputBuffer::More() {
  if (ended)
    return false;
  if (begin > 0) {
    std::memmove(buffer.get(), buffer.get() + begin, end - begin);
    end -= begin;
    begin = 0;
  }
  if (end == Capacity)
    return false;
  const std::size_t count = source.Read(buffer.get() + end, Capacity - end);
  ended = count == 0;
  end += count;
  std::memset(buffer.get() + end, 0, Slack);
  return count > 0;
}

bool TInputBuffer::Fill(std::size_t Count) {
  Count = std::min(Count, Capacity);
  while (end - begin < Count)
    if (!More())
      return false;
  return true;
}

bool TInputBuffer::AtEnd() {
  return begin == end && !More();
}

} // namespace stelvane
