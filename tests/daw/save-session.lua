-- Creates a session with the plug-in on a track, sets band 1 to a +6 dB low shelf through the
-- DAW's parameter API, checks the level it makes from a DC input and saves the session.
-- arg[1]: script folder, arg[2]: VST3 folder, arg[3]: session folder
package.path = arg[1] .. "/?.lua;" .. package.path
local c = require("common")

c.start_engine(arg[2])
c.check(create_session(arg[3], "tamlo", 48000) ~= nil, "session created")

local tracks = Session:new_audio_track(2, 2, nil, 1, "EQ", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true)
local track = tracks:front()
track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

local proc = ARDOUR.LuaAPI.new_plugin(Session, "VESKARO EQ TAMLO", ARDOUR.PluginType.VST3, "")
c.check(not proc:isnil(), "plug-in found in the VST3 folder")
c.check(track:add_processor_by_index(proc, 0, nil, true) == 0, "plug-in inserted")
c.check(proc:to_insert():plugin(0):parameter_count() == 46, "46 parameters")

local flat = c.peak_db(track)
print("flat peak dB", flat)
c.check(math.abs(flat + 6.02) < 0.3, "hidden bands leave the level alone")

ARDOUR.LuaAPI.set_processor_param(proc, c.band1Enabled, 1)
ARDOUR.LuaAPI.set_processor_param(proc, c.band1Type, c.lowShelf)
ARDOUR.LuaAPI.set_processor_param(proc, c.band1Gain, c.plus6dB)
ARDOUR.LuaAPI.set_processor_param(proc, c.band2Hz, c.band2HzValue)
ARDOUR.LuaAPI.set_processor_param(proc, c.band1Slope, c.slope24)

local shelved = c.peak_db(track)
print("shelved peak dB", shelved)
c.check(math.abs(shelved - 0.0) < 0.3, "a +6 dB low shelf lifts DC by 6 dB")

c.check(Session:save_state("", false, false, false, false, false) == 0, "session saved")
print("TAMLO-DAW-OK")
