// engine/ConsoleVariables.h
//
// The console variables: the game's tuning table of 234 named 32-bit floats,
// each with a compiled-in default. They live in two parallel tables in one
// fixed order, the names and the values; a variable's index is its place in
// both. "Config.cfg", "Settings.xml" and the console write them; code
// everywhere reads them in place, through the named reference of each
// variable below (gv_showfps is g_ConsoleVariableValues[0] itself, not a
// copy), so a value set from the console is seen by the next read.
//
// Only the console interpreter, the script and a few start-up steps look a
// variable up by name; names match without regard to case. Every user states
// its own test of a value (at least 1, above 0, below 0 for "automatic").
//
// Threads: main thread only; the tables have no lock. Lifetime: the whole
// run; the tables are constant-initialised, so they hold their defaults
// before any constructor runs.
#pragma once

// The count must equal the highest slot used below plus one: gv_dev_mode takes slot 233, and 233 +
// 1 = 234. A new variable needs this raised, a row added at the same place in both tables, and
// every later reference renumbered.
const int   kNumConsoleVariables       = 234;
// A name row is 64 chars and a string literal needs room for its terminating zero, so a table name
// can have at most 63 characters.
const int   kConsoleVariableNameLength = 64;
// The console can also store this value in a variable, so a result of -99999 does not prove that
// the name is unknown; only FindConsoleVariable's -1 tells the two cases apart.
const float kConsoleVariableMissing    = -99999.0f;   // GetConsoleVariable's answer for an unknown name

// Row i names the value at g_ConsoleVariableValues[i]; the names are constant and only the values
// are writable.
extern const char g_ConsoleVariableNames[kNumConsoleVariables][kConsoleVariableNameLength];
// Valid indices run from 0 to kNumConsoleVariables - 1, that is 0 to 233.
extern float      g_ConsoleVariableValues[kNumConsoleVariables];

// Case is ignored, so "GV_SHOWFPS" and "gv_showfps" give the same index. A -1 result passed to the
// ByIndex calls counts as out of range.
int   FindConsoleVariable(const char* name);                   // index, or -1
// Gives the same answers as FindConsoleVariable followed by GetConsoleVariableByIndex.
float GetConsoleVariable(const char* name);                    // value, or kConsoleVariableMissing
// Stores into the slot that the matching gv_ reference reads, so that reference sees the value on
// its next read.
bool  SetConsoleVariable(const char* name, float value);       // false for an unknown name
// Both -1 and 234 fall outside 0 to 233 and give kConsoleVariableMissing.
float GetConsoleVariableByIndex(int index);                    // value, or kConsoleVariableMissing
// Slot numbers are the ones in the references below, for example 196 for
// gv_physics_num_frametimes_to_average.
bool  SetConsoleVariableByIndex(int index, float value);       // false for an index out of range

// A variable that sizes, counts or indexes something is held to its range when
// set, with a log line (setting any variable to not a number is refused):
// "gv_physics_num_frametimes_to_average 1e30" would otherwise size a history
// past memory. Clamp alone maps not a number to the range's lowest value.
float ClampConsoleVariable(int index, float value);

// A value read as a whole number: cut toward zero, saturated to the int
// range, 0 for not a number (a plain conversion of such a value is undefined).
int   ConsoleVariableToInt(float value);

// The variables by name, in table order.
inline float& gv_showfps                                     = g_ConsoleVariableValues[0];
// Each reference is a C++17 inline variable, so every file that includes this header shares one
// definition. A store through gv_freelook is a plain assignment to slot 1 and does not pass
// through SetConsoleVariable's clamp or its refusal of not a number.
inline float& gv_freelook                                    = g_ConsoleVariableValues[1];
inline float& gv_windowed                                    = g_ConsoleVariableValues[2];
inline float& gv_vsync                                       = g_ConsoleVariableValues[3];
inline float& gv_specular                                    = g_ConsoleVariableValues[4];
inline float& gv_shadows                                     = g_ConsoleVariableValues[5];
inline float& gv_resolution                                  = g_ConsoleVariableValues[6];
inline float& gv_clipping                                    = g_ConsoleVariableValues[7];
inline float& gv_weather                                     = g_ConsoleVariableValues[8];
inline float& gv_reversemode                                 = g_ConsoleVariableValues[9];
inline float& gv_debug_skid_marks                            = g_ConsoleVariableValues[10];
inline float& gv_musicvolume                                 = g_ConsoleVariableValues[11];
inline float& gv_worldspeed                                  = g_ConsoleVariableValues[12];
inline float& gv_node_diagnostics                            = g_ConsoleVariableValues[13];
inline float& gv_show_intro                                  = g_ConsoleVariableValues[14];
inline float& gv_num_actors                                  = g_ConsoleVariableValues[15];
inline float& gv_num_vehicles                                = g_ConsoleVariableValues[16];
inline float& gv_debug_procedural_rock_system                = g_ConsoleVariableValues[17];
inline float& gv_vehicle_shadows                             = g_ConsoleVariableValues[18];
inline float& gv_viewdistance                                = g_ConsoleVariableValues[19];
inline float& gv_use_ref_texture                             = g_ConsoleVariableValues[20];
inline float& gv_texture_lod                                 = g_ConsoleVariableValues[21];
inline float& gv_ragdolls                                    = g_ConsoleVariableValues[22];
// Each user applies its own test to this value, so 0.5 counts as set for a reader that tests above
// 0 and as unset for one that tests at least 1.
inline float& gv_paused                                      = g_ConsoleVariableValues[23];
inline float& gv_time_of_day_speed                           = g_ConsoleVariableValues[24];
inline float& gv_ragdoll_mass                                = g_ConsoleVariableValues[25];
inline float& gv_objectdistance                              = g_ConsoleVariableValues[26];
inline float& gv_vehicledistance                             = g_ConsoleVariableValues[27];
inline float& gv_vehicle_texture_lod                         = g_ConsoleVariableValues[28];
inline float& gv_debug_roads                                 = g_ConsoleVariableValues[29];
inline float& gv_victory_score                               = g_ConsoleVariableValues[30];
inline float& gv_civ_density                                 = g_ConsoleVariableValues[31];
inline float& gv_traffic_density                             = g_ConsoleVariableValues[32];
inline float& gv_mastervolume                                = g_ConsoleVariableValues[33];
inline float& gv_effectsvolume                               = g_ConsoleVariableValues[34];
inline float& gv_show_network_status                         = g_ConsoleVariableValues[35];
inline float& gv_use_logfile                                 = g_ConsoleVariableValues[36];
inline float& gv_debug_shadow_maps                           = g_ConsoleVariableValues[37];
inline float& gv_shadow_type                                 = g_ConsoleVariableValues[38];
inline float& gv_render_scene                                = g_ConsoleVariableValues[39];
inline float& gv_log_net_traffic                             = g_ConsoleVariableValues[40];
inline float& gv_msaa_amount                                 = g_ConsoleVariableValues[41];
inline float& gv_render_debuglines                           = g_ConsoleVariableValues[42];
inline float& gv_water_quality                               = g_ConsoleVariableValues[43];
inline float& gv_debug_cameras                               = g_ConsoleVariableValues[44];
inline float& gv_reflective_water_bump_amt                   = g_ConsoleVariableValues[45];
inline float& gv_water_reflection_amt                        = g_ConsoleVariableValues[46];
inline float& gv_road_slope_scale_bias                       = g_ConsoleVariableValues[47];
inline float& gv_road_depth_bias                             = g_ConsoleVariableValues[48];
inline float& gv_blur_width                                  = g_ConsoleVariableValues[49];
inline float& gv_highlight_threshold                         = g_ConsoleVariableValues[50];
inline float& gv_scene_blend                                 = g_ConsoleVariableValues[51];
inline float& gv_glow_blend                                  = g_ConsoleVariableValues[52];
inline float& gv_physics_iterations                          = g_ConsoleVariableValues[53];
inline float& gv_do_physics                                  = g_ConsoleVariableValues[54];
// This is the only reference name here with capital letters; because lookup ignores case, typing
// gv_do_gangai at the console reaches this slot.
inline float& gv_do_gangAI                                   = g_ConsoleVariableValues[55];
inline float& gv_debug_openal                                = g_ConsoleVariableValues[56];
inline float& gv_num_openal_sources                          = g_ConsoleVariableValues[57];
inline float& gv_camera_blend_factor                         = g_ConsoleVariableValues[58];
inline float& gv_oculus_show_console_input                   = g_ConsoleVariableValues[59];
inline float& gv_terrain_quality                             = g_ConsoleVariableValues[60];
inline float& gv_debug_motion_blur                           = g_ConsoleVariableValues[61];
inline float& gv_motion_blur_amt                             = g_ConsoleVariableValues[62];
inline float& gv_shader_quality                              = g_ConsoleVariableValues[63];
inline float& gv_shadow_map_filtering                        = g_ConsoleVariableValues[64];
inline float& gv_texture_filtering                           = g_ConsoleVariableValues[65];
inline float& gv_load_default_options                        = g_ConsoleVariableValues[66];
inline float& gv_physics_damage_scale_factor                 = g_ConsoleVariableValues[67];
inline float& gv_use_low_default_options                     = g_ConsoleVariableValues[68];
inline float& gv_force_city_render_technique                 = g_ConsoleVariableValues[69];
inline float& gv_force_mesh_render_technique                 = g_ConsoleVariableValues[70];
inline float& gv_force_hlsl                                  = g_ConsoleVariableValues[71];
inline float& gv_netgraph                                    = g_ConsoleVariableValues[72];
inline float& gv_simulate_low_fps                            = g_ConsoleVariableValues[73];
inline float& gv_render_heat_blur                            = g_ConsoleVariableValues[74];
inline float& gv_insta_gib                                   = g_ConsoleVariableValues[75];
// A huge stored value such as 1e30 reads through ConsoleVariableToInt as 2,147,483,647, the int
// maximum, instead of an undefined conversion.
inline float& gv_lightmap_depth_bias                         = g_ConsoleVariableValues[76];
inline float& gv_basement_render_quality                     = g_ConsoleVariableValues[77];
inline float& gv_dynamic_grass_density                       = g_ConsoleVariableValues[78];
inline float& gv_ghost_client_mode                           = g_ConsoleVariableValues[79];
inline float& gv_dynamic_grass_distance                      = g_ConsoleVariableValues[80];
inline float& gv_disable_sounds                              = g_ConsoleVariableValues[81];
inline float& gv_force_physx_software                        = g_ConsoleVariableValues[82];
inline float& gv_animation_compression_ratio                 = g_ConsoleVariableValues[83];
inline float& gv_texture_quality                             = g_ConsoleVariableValues[84];
inline float& gv_do_bloom_star                               = g_ConsoleVariableValues[85];
inline float& gv_weapon_shader_quality                       = g_ConsoleVariableValues[86];
inline float& gv_actor_shader_quality                        = g_ConsoleVariableValues[87];
inline float& gv_instant_load_of_low_textures                = g_ConsoleVariableValues[88];
inline float& gv_projection_far_plane                        = g_ConsoleVariableValues[89];
inline float& gv_projection_near_plane                       = g_ConsoleVariableValues[90];
inline float& gv_dof_cutoff_value                            = g_ConsoleVariableValues[91];
inline float& gv_use_verbose_logging                         = g_ConsoleVariableValues[92];
inline float& gv_shadow_bias_scale                           = g_ConsoleVariableValues[93];
inline float& gv_draw_memory_graph                           = g_ConsoleVariableValues[94];
inline float& gv_dynamic_debris_per_tile                     = g_ConsoleVariableValues[95];
inline float& gv_tex_lod_cutoff                              = g_ConsoleVariableValues[96];
inline float& gv_friendly_fire                               = g_ConsoleVariableValues[97];
inline float& gv_sfxvolume                                   = g_ConsoleVariableValues[98];
inline float& gv_diag_timing                                 = g_ConsoleVariableValues[99];
inline float& gv_diag_controls                               = g_ConsoleVariableValues[100];
inline float& gv_dead_body_timeout                           = g_ConsoleVariableValues[101];
inline float& gv_respawn_delay                               = g_ConsoleVariableValues[102];
// Whole numbers are exact in a float up to 2^24 = 16,777,216, so any screen width or height stores
// and reads back unchanged.
inline float& gv_screenwidth                                 = g_ConsoleVariableValues[103];
inline float& gv_screenheight                                = g_ConsoleVariableValues[104];
inline float& gv_rendering_safe_mode                         = g_ConsoleVariableValues[105];
// The gv_o_ names are separate slots from gv_texture_quality (84), gv_water_quality (43),
// gv_terrain_quality (60) and gv_shader_quality (63); writing one never changes the other.
inline float& gv_o_tex_quality                               = g_ConsoleVariableValues[106];
inline float& gv_o_post_process                              = g_ConsoleVariableValues[107];
inline float& gv_o_water_quality                             = g_ConsoleVariableValues[108];
inline float& gv_o_terrain_quality                           = g_ConsoleVariableValues[109];
inline float& gv_o_fsaa                                      = g_ConsoleVariableValues[110];
inline float& gv_o_shader_quality                            = g_ConsoleVariableValues[111];
inline float& gv_o_view_dist                                 = g_ConsoleVariableValues[112];
inline float& gv_o_god_ray_amt                               = g_ConsoleVariableValues[113];
inline float& gv_o_humans                                    = g_ConsoleVariableValues[114];
inline float& gv_brightness                                  = g_ConsoleVariableValues[115];
inline float& gv_contrast                                    = g_ConsoleVariableValues[116];
inline float& gv_filmgrain                                   = g_ConsoleVariableValues[117];
inline float& gv_saturation                                  = g_ConsoleVariableValues[118];
inline float& gv_multithreaded_texture_cache                 = g_ConsoleVariableValues[119];
inline float& gv_ai_aggression                               = g_ConsoleVariableValues[120];
inline float& gv_num_foliage_markers                         = g_ConsoleVariableValues[121];
inline float& gv_spawn_scenario                              = g_ConsoleVariableValues[122];
inline float& gv_force_low_quality                           = g_ConsoleVariableValues[123];
inline float& gv_high_quality_audio                          = g_ConsoleVariableValues[124];
inline float& gv_physics_model                               = g_ConsoleVariableValues[125];
inline float& gv_ragdoll_impulse_scale                       = g_ConsoleVariableValues[126];
inline float& gv_optimize_height_raycasts                    = g_ConsoleVariableValues[127];
inline float& gv_dof                                         = g_ConsoleVariableValues[128];
inline float& gv_music_during_game                           = g_ConsoleVariableValues[129];
inline float& gv_voiceovervolume                             = g_ConsoleVariableValues[130];
inline float& gv_use_steam                                   = g_ConsoleVariableValues[131];
inline float& gv_enable_map_editor                           = g_ConsoleVariableValues[132];
inline float& gv_force_stress_test                           = g_ConsoleVariableValues[133];
inline float& gv_debug_texture_cache                         = g_ConsoleVariableValues[134];
inline float& gv_randomize_ai                                = g_ConsoleVariableValues[135];
inline float& gv_anim_blending                               = g_ConsoleVariableValues[136];
inline float& gv_cursor_type                                 = g_ConsoleVariableValues[137];
inline float& gv_render_tire_tracks                          = g_ConsoleVariableValues[138];
inline float& gv_high_quality_vehicle_shadows                = g_ConsoleVariableValues[139];
inline float& gv_debug_ai_nav                                = g_ConsoleVariableValues[140];
inline float& gv_debug_grav_fields                           = g_ConsoleVariableValues[141];
inline float& gv_debug_entity_obb                            = g_ConsoleVariableValues[142];
inline float& gv_allow_alt_enter                             = g_ConsoleVariableValues[143];
inline float& gv_allow_alt_tab                               = g_ConsoleVariableValues[144];
inline float& gv_allow_win_and_sticky_keys                   = g_ConsoleVariableValues[145];
inline float& gv_blend_character_rotation                    = g_ConsoleVariableValues[146];
inline float& gv_max_character_rotation_per_second           = g_ConsoleVariableValues[147];
// At 46 characters this is the longest name here, 17 short of the 63 that a name row can hold.
inline float& gv_controlled_character_rotation_blend_time_ms = g_ConsoleVariableValues[148];
inline float& gv_max_character_rotation_per_frame            = g_ConsoleVariableValues[149];
inline float& gv_fov                                         = g_ConsoleVariableValues[150];
inline float& gv_gui_update_rate                             = g_ConsoleVariableValues[151];
inline float& gv_near_shadow_size                            = g_ConsoleVariableValues[152];
inline float& gv_debug_reflection_refraction                 = g_ConsoleVariableValues[153];
// A float cannot hold every seed above 2^24 = 16,777,216: for example, 16,777,217 stores as
// 16,777,216, so neighbouring large seeds set from a file or the console become one value.
inline float& gv_god_mode                                    = g_ConsoleVariableValues[154];
inline float& gv_texture_cache_delay                         = g_ConsoleVariableValues[155];
inline float& gv_debug_virtual_texturing                     = g_ConsoleVariableValues[156];
inline float& gv_debug_lighting                              = g_ConsoleVariableValues[157];
inline float& gv_debug_triggers                              = g_ConsoleVariableValues[158];
inline float& gv_gui_verbosity                               = g_ConsoleVariableValues[159];
inline float& gv_foliage_percent_update_per_frame            = g_ConsoleVariableValues[160];
inline float& gv_foliage_vb_update_rate_ms                   = g_ConsoleVariableValues[161];
inline float& gv_virtual_texture_tile_size                   = g_ConsoleVariableValues[162];
inline float& gv_virtual_texture_tessellation_cutoff         = g_ConsoleVariableValues[163];
inline float& gv_virtual_texture_detail_level                = g_ConsoleVariableValues[164];
inline float& gv_max_camera_move_speed                       = g_ConsoleVariableValues[165];
inline float& gv_camera_move_speed                           = g_ConsoleVariableValues[166];
inline float& gv_virtual_texture_update_limit                = g_ConsoleVariableValues[167];
inline float& gv_perf_analysis                               = g_ConsoleVariableValues[168];
inline float& gv_debug_portals                               = g_ConsoleVariableValues[169];
inline float& gv_light_update_rate                           = g_ConsoleVariableValues[170];
inline float& gv_num_mouse_input_smooth_frames               = g_ConsoleVariableValues[171];
inline float& gv_debug_vehicles                              = g_ConsoleVariableValues[172];
inline float& gv_debug_entity_bones                          = g_ConsoleVariableValues[173];
inline float& gv_debug_trajectory                            = g_ConsoleVariableValues[174];
inline float& gv_use_oculus_vr                               = g_ConsoleVariableValues[175];
inline float& gv_audio_renderer_index                        = g_ConsoleVariableValues[176];
inline float& gv_oculus_scale                                = g_ConsoleVariableValues[177];
inline float& gv_oculus_show_logo                            = g_ConsoleVariableValues[178];
inline float& gv_debug_3d_gui                                = g_ConsoleVariableValues[179];
inline float& gv_oculus_3d_gui_scale                         = g_ConsoleVariableValues[180];
inline float& gv_fps_camera_style                            = g_ConsoleVariableValues[181];
inline float& gv_screenshot_format                           = g_ConsoleVariableValues[182];
inline float& gv_debug_decals                                = g_ConsoleVariableValues[183];
inline float& gv_debug_monsters                              = g_ConsoleVariableValues[184];
inline float& gv_muzzleflash_timescale                       = g_ConsoleVariableValues[185];
inline float& gv_simulated_render_lag_ms                     = g_ConsoleVariableValues[186];
inline float& gv_show_prototype_text                         = g_ConsoleVariableValues[187];
inline float& gv_debug_procedural_city                       = g_ConsoleVariableValues[188];
inline float& gv_32_bit_broadphase_physics                   = g_ConsoleVariableValues[189];
inline float& gv_enable_remote_physics_debugging             = g_ConsoleVariableValues[190];
inline float& gv_ragdoll_vehicle_collision_disable           = g_ConsoleVariableValues[191];
inline float& gv_debug_human_and_vehicle_nodes               = g_ConsoleVariableValues[192];
inline float& gv_triangulation_algorithm                     = g_ConsoleVariableValues[193];
inline float& gv_enable_recoil                               = g_ConsoleVariableValues[194];
inline float& gv_foliage_physics_cutoff_dist                 = g_ConsoleVariableValues[195];
// This is the variable in the clamp example above. Set by name, it is held to its range; an
// assignment through this reference skips ClampConsoleVariable and stores the value as written.
inline float& gv_physics_num_frametimes_to_average           = g_ConsoleVariableValues[196];
inline float& gv_picking_data_update_rate                    = g_ConsoleVariableValues[197];
inline float& gv_soldier_aim_snap_cutoff_ms                  = g_ConsoleVariableValues[198];
inline float& gv_procedural_map_seed                         = g_ConsoleVariableValues[199];
inline float& gv_vehicle_physics_cutoff_dist                 = g_ConsoleVariableValues[200];
inline float& gv_max_vehicles_physics_enabled                = g_ConsoleVariableValues[201];
inline float& gv_vehicle_traffic_speed_scale                 = g_ConsoleVariableValues[202];
inline float& gv_debug_traffic_light_controllers             = g_ConsoleVariableValues[203];
inline float& gv_x360_controller_index                       = g_ConsoleVariableValues[204];
inline float& gv_x360_controller_sensitivity                 = g_ConsoleVariableValues[205];
inline float& gv_traffic_num_civilians_requested             = g_ConsoleVariableValues[206];
inline float& gv_traffic_num_vehicles_requested              = g_ConsoleVariableValues[207];
inline float& gv_traffic_civilian_population_distance        = g_ConsoleVariableValues[208];
inline float& gv_traffic_vehicle_population_distance         = g_ConsoleVariableValues[209];
inline float& gv_debug_dynamic_traffic                       = g_ConsoleVariableValues[210];
inline float& gv_character_physics_cutoff_dist               = g_ConsoleVariableValues[211];
// This is a separate slot from gv_use_oculus_vr (175), and each is read and set on its own.
inline float& gv_use_oculus_vr_dk2                           = g_ConsoleVariableValues[212];
inline float& gv_oculus_force_direct_display_mode            = g_ConsoleVariableValues[213];
inline float& gv_oculus_do_custom_distortion                 = g_ConsoleVariableValues[214];
inline float& gv_oculus_ipd_world_scale                      = g_ConsoleVariableValues[215];
inline float& gv_max_server_ping_cutoff                      = g_ConsoleVariableValues[216];
inline float& gv_entity_blending_method                      = g_ConsoleVariableValues[217];
inline float& gv_entity_blending_time_method                 = g_ConsoleVariableValues[218];
inline float& gv_debug_server_client_positions               = g_ConsoleVariableValues[219];
inline float& gv_client_entity_send_tick_rate                = g_ConsoleVariableValues[220];
inline float& gv_texture_cache_removal_time                  = g_ConsoleVariableValues[221];
inline float& gv_debug_steamavatar_creation                  = g_ConsoleVariableValues[222];
inline float& gv_death_punch                                 = g_ConsoleVariableValues[223];
inline float& gv_render_interior_shadows                     = g_ConsoleVariableValues[224];
inline float& gv_worldtime_between_transition_sec            = g_ConsoleVariableValues[225];
inline float& gv_worldtime_transition_speed                  = g_ConsoleVariableValues[226];
inline float& gv_skyambient_lerp                             = g_ConsoleVariableValues[227];
inline float& gv_zombie_mode                                 = g_ConsoleVariableValues[228];
inline float& gv_ssao                                        = g_ConsoleVariableValues[229];
inline float& gv_sphere_reflection_test                      = g_ConsoleVariableValues[230];
inline float& gv_log_steam_leaderboard                       = g_ConsoleVariableValues[231];
inline float& gv_no_gui                                      = g_ConsoleVariableValues[232];
// This is the last slot, 233 = kNumConsoleVariables - 1. A variable appended after it takes slot
// 234, and the count must become 235, or that reference would point past the end of the array.
inline float& gv_dev_mode                                    = g_ConsoleVariableValues[233];
