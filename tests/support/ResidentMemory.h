#pragma once

// The process's resident memory now, in KiB (0 when /proc cannot be read).
long residentKiB();
