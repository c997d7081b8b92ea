#pragma once

// Whether the host offers the document's EXIF property: the property request
// of GetHandleForEXIF succeeds. Host errors count as no; nothing is kept.
bool HostSupportsEXIFHandle();
