// The stand-in station's results store, as far as other request files add to it: an exam finished by
// force leaves its result behind.
#pragma once

class station_server;
class zv_string;

// Stores the result of a live or paused exam that the finisher ended by force (finish type 3).
void station_results_force_finished(station_server& server, const zv_string& exam, const zv_string& finisher);
