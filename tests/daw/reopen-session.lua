-- Reopens the saved session in a new process and checks the settings and the sound came back.
-- arg[1]: script folder, arg[2]: VST3 folder, arg[3]: session folder
package.path = arg[1] .. "/?.lua;" .. package.path
local c = require("common")

c.start_engine(arg[2])
c.check(load_session(arg[3], "tamlo") ~= nil, "session loaded")

local track = Session:route_by_name("EQ")
c.check(not track:isnil(), "track restored")
local proc = track:nth_plugin(0)
c.check(not proc:isnil(), "plug-in restored")

local function near(index, expected, what)
  local v = c.param(proc, index)
  print(what, v)
  c.check(math.abs(v - expected) < 1e-3, what)
end
near(c.band1Enabled, 1, "band 1 enabled")
near(c.band1Type, c.lowShelf, "band 1 low shelf")
near(c.band1Gain, c.plus6dB, "band 1 gain +6 dB")
near(c.band2Hz, c.band2HzValue, "band 2 frequency")
near(c.band1Slope, c.slope24, "band 1 slope")

local peak = c.peak_db(track)
print("reopened peak dB", peak)
c.check(math.abs(peak - 0.0) < 0.3, "the shelf still lifts DC by 6 dB")
print("TAMLO-DAW-OK")
