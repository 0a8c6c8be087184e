#pragma once

// The outside services that the dashboard's pages call (choosers, openers), one member each, so that tests
// can put their own in place of the desktop's.
struct DashboardServices
{};
