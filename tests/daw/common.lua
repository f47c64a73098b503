-- Shared by both session scripts: engine set-up, look-ups and checks.
local M = {}

function M.check(cond, what)
  if not cond then
    print("FAIL: " .. what)
    error(what)
  end
  print("ok: " .. what)
end

-- The dummy backend feeds a constant 0.5 (-6 dBFS) into every capture port.
function M.start_engine(vst3_dir)
  ARDOUR.config():set_hide_dummy_backend(false)
  ARDOUR.config():set_plugin_path_vst3(vst3_dir)
  M.check(AudioEngine:set_backend("None (Dummy)", "", "") ~= nil, "dummy backend")
  AudioEngine:set_device_name("DC -6dBFS (+.5)")
end

function M.peak_db(track)
  sleep(1)
  return track:peak_meter():meter_level(0, ARDOUR.MeterType.MeterPeak)
end

function M.param(proc, index)
  local ok = false
  return ARDOUR.LuaAPI.get_processor_param(proc, index, ok)
end

-- Host indices and normalised values of the settings under test.
M.band1Enabled, M.band1Type, M.band1Gain, M.band2Hz, M.band1Slope = 0, 1, 4, 9, 40
M.lowShelf = 0.25   -- choice 1 of 0..4
M.plus6dB = 24 / 36 -- -18..18 dB
M.band2HzValue = 0.5
M.slope24 = 0.5     -- choice 2 of 0..4

return M
