#pragma once
// How the process's allocator is set up for books of a million records,
// whose workers come and go with the books.

namespace platform {

// Call once, early. Blocks of 128 KiB and more are mapped for themselves and
// given back when freed, instead of the threshold rising after the first big
// free and later books' rows fragmenting the heap; and the threads of the
// workers share a few arenas instead of one each, so that opening and
// closing books leaves the process as large as it was.
void SetUpAllocator();

}  // namespace platform
