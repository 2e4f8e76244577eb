/*
 * Holds every console variable as a float in one global array, with a parallel array of names at
 * the same indices, and serves reads and writes either by name or by index. A name becomes an
 * index through a case-insensitive linear scan, and the by-name getter and setter just forward
 * that index, so an unknown name becomes -1 and is caught by the index checks. Writes pass through
 * ClampConsoleVariable, which looks the variable's name up in a separate table of lowest and
 * highest values, while variables absent from that table are stored as given. The two arrays must
 * keep the same length and order, because an index found in the names is used directly on the
 * values.
 */
#include "engine/ConsoleVariables.h"
#include "engine/Console.h"
#include "engine/FloatToInt.h"

#include <strings.h>

#include <climits>
#include <cmath>

// The names, in table order; each row is zero-padded to its 64 bytes.
const char g_ConsoleVariableNames[kNumConsoleVariables][kConsoleVariableNameLength] = {
    "gv_showfps",
    "gv_freelook",
    "gv_windowed",
    "gv_vsync",
    "gv_specular",
    "gv_shadows",
    "gv_resolution",
    "gv_clipping",
    "gv_weather",
    "gv_reversemode",
    "gv_debug_skid_marks",
    "gv_musicvolume",
    "gv_worldspeed",
    "gv_node_diagnostics",
    "gv_show_intro",
    "gv_num_actors",
    "gv_num_vehicles",
    "gv_debug_procedural_rock_system",
    "gv_vehicle_shadows",
    "gv_viewdistance",
    "gv_use_ref_texture",
    "gv_texture_lod",
    "gv_ragdolls",
    "gv_paused",
    "gv_time_of_day_speed",
    "gv_ragdoll_mass",
    "gv_objectdistance",
    "gv_vehicledistance",
    "gv_vehicle_texture_lod",
    "gv_debug_roads",
    "gv_victory_score",
    "gv_civ_density",
    "gv_traffic_density",
    "gv_mastervolume",
    "gv_effectsvolume",
    "gv_show_network_status",
    "gv_use_logfile",
    "gv_debug_shadow_maps",
    "gv_shadow_type",
    "gv_render_scene",
    "gv_log_net_traffic",
    "gv_msaa_amount",
    "gv_render_debuglines",
    "gv_water_quality",
    "gv_debug_cameras",
    "gv_reflective_water_bump_amt",
    "gv_water_reflection_amt",
    "gv_road_slope_scale_bias",
    "gv_road_depth_bias",
    "gv_blur_width",
    "gv_highlight_threshold",
    "gv_scene_blend",
    "gv_glow_blend",
    "gv_physics_iterations",
    "gv_do_physics",
    "gv_do_gangAI",
    "gv_debug_openal",
    "gv_num_openal_sources",
    "gv_camera_blend_factor",
    "gv_oculus_show_console_input",
    "gv_terrain_quality",
    "gv_debug_motion_blur",
    "gv_motion_blur_amt",
    "gv_shader_quality",
    "gv_shadow_map_filtering",
    "gv_texture_filtering",
    "gv_load_default_options",
    "gv_physics_damage_scale_factor",
    "gv_use_low_default_options",
    "gv_force_city_render_technique",
    "gv_force_mesh_render_technique",
    "gv_force_hlsl",
    "gv_netgraph",
    "gv_simulate_low_fps",
    "gv_render_heat_blur",
    "gv_insta_gib",
    "gv_lightmap_depth_bias",
    "gv_basement_render_quality",
    "gv_dynamic_grass_density",
    "gv_ghost_client_mode",
    "gv_dynamic_grass_distance",
    "gv_disable_sounds",
    "gv_force_physx_software",
    "gv_animation_compression_ratio",
    "gv_texture_quality",
    "gv_do_bloom_star",
    "gv_weapon_shader_quality",
    "gv_actor_shader_quality",
    "gv_instant_load_of_low_textures",
    "gv_projection_far_plane",
    "gv_projection_near_plane",
    "gv_dof_cutoff_value",
    "gv_use_verbose_logging",
    "gv_shadow_bias_scale",
    "gv_draw_memory_graph",
    "gv_dynamic_debris_per_tile",
    "gv_tex_lod_cutoff",
    "gv_friendly_fire",
    "gv_sfxvolume",
    "gv_diag_timing",
    "gv_diag_controls",
    "gv_dead_body_timeout",
    "gv_respawn_delay",
    "gv_screenwidth",
    "gv_screenheight",
    "gv_rendering_safe_mode",
    "gv_o_tex_quality",
    "gv_o_post_process",
    "gv_o_water_quality",
    "gv_o_terrain_quality",
    "gv_o_fsaa",
    "gv_o_shader_quality",
    "gv_o_view_dist",
    "gv_o_god_ray_amt",
    "gv_o_humans",
    "gv_brightness",
    "gv_contrast",
    "gv_filmgrain",
    "gv_saturation",
    "gv_multithreaded_texture_cache",
    "gv_ai_aggression",
    "gv_num_foliage_markers",
    "gv_spawn_scenario",
    "gv_force_low_quality",
    "gv_high_quality_audio",
    "gv_physics_model",
    "gv_ragdoll_impulse_scale",
    "gv_optimize_height_raycasts",
    "gv_dof",
    "gv_music_during_game",
    "gv_voiceovervolume",
    "gv_use_steam",
    "gv_enable_map_editor",
    "gv_force_stress_test",
    "gv_debug_texture_cache",
    "gv_randomize_ai",
    "gv_anim_blending",
    "gv_cursor_type",
    "gv_render_tire_tracks",
    "gv_high_quality_vehicle_shadows",
    "gv_debug_ai_nav",
    "gv_debug_grav_fields",
    "gv_debug_entity_obb",
    "gv_allow_alt_enter",
    "gv_allow_alt_tab",
    "gv_allow_win_and_sticky_keys",
    "gv_blend_character_rotation",
    "gv_max_character_rotation_per_second",
    "gv_controlled_character_rotation_blend_time_ms",
    "gv_max_character_rotation_per_frame",
    "gv_fov",
    "gv_gui_update_rate",
    "gv_near_shadow_size",
    "gv_debug_reflection_refraction",
    "gv_god_mode",
    "gv_texture_cache_delay",
    "gv_debug_virtual_texturing",
    "gv_debug_lighting",
    "gv_debug_triggers",
    "gv_gui_verbosity",
    "gv_foliage_percent_update_per_frame",
    "gv_foliage_vb_update_rate_ms",
    "gv_virtual_texture_tile_size",
    "gv_virtual_texture_tessellation_cutoff",
    "gv_virtual_texture_detail_level",
    "gv_max_camera_move_speed",
    "gv_camera_move_speed",
    "gv_virtual_texture_update_limit",
    "gv_perf_analysis",
    "gv_debug_portals",
    "gv_light_update_rate",
    "gv_num_mouse_input_smooth_frames",
    "gv_debug_vehicles",
    "gv_debug_entity_bones",
    "gv_debug_trajectory",
    "gv_use_oculus_vr",
    "gv_audio_renderer_index",
    "gv_oculus_scale",
    "gv_oculus_show_logo",
    "gv_debug_3d_gui",
    "gv_oculus_3d_gui_scale",
    "gv_fps_camera_style",
    "gv_screenshot_format",
    "gv_debug_decals",
    "gv_debug_monsters",
    "gv_muzzleflash_timescale",
    "gv_simulated_render_lag_ms",
    "gv_show_prototype_text",
    "gv_debug_procedural_city",
    "gv_32_bit_broadphase_physics",
    "gv_enable_remote_physics_debugging",
    "gv_ragdoll_vehicle_collision_disable",
    "gv_debug_human_and_vehicle_nodes",
    "gv_triangulation_algorithm",
    "gv_enable_recoil",
    "gv_foliage_physics_cutoff_dist",
    "gv_physics_num_frametimes_to_average",
    "gv_picking_data_update_rate",
    "gv_soldier_aim_snap_cutoff_ms",
    "gv_procedural_map_seed",
    "gv_vehicle_physics_cutoff_dist",
    "gv_max_vehicles_physics_enabled",
    "gv_vehicle_traffic_speed_scale",
    "gv_debug_traffic_light_controllers",
    "gv_x360_controller_index",
    "gv_x360_controller_sensitivity",
    "gv_traffic_num_civilians_requested",
    "gv_traffic_num_vehicles_requested",
    "gv_traffic_civilian_population_distance",
    "gv_traffic_vehicle_population_distance",
    "gv_debug_dynamic_traffic",
    "gv_character_physics_cutoff_dist",
    "gv_use_oculus_vr_dk2",
    "gv_oculus_force_direct_display_mode",
    "gv_oculus_do_custom_distortion",
    "gv_oculus_ipd_world_scale",
    "gv_max_server_ping_cutoff",
    "gv_entity_blending_method",
    "gv_entity_blending_time_method",
    "gv_debug_server_client_positions",
    "gv_client_entity_send_tick_rate",
    "gv_texture_cache_removal_time",
    "gv_debug_steamavatar_creation",
    "gv_death_punch",
    "gv_render_interior_shadows",
    "gv_worldtime_between_transition_sec",
    "gv_worldtime_transition_speed",
    "gv_skyambient_lerp",
    "gv_zombie_mode",
    "gv_ssao",
    "gv_sphere_reflection_test",
    "gv_log_steam_leaderboard",
    "gv_no_gui",
    "gv_dev_mode",
};

// The compiled-in defaults, in the same order as the names.
float g_ConsoleVariableValues[kNumConsoleVariables] = {
    1.0f,         // gv_showfps
    1.0f,         // gv_freelook
    0.0f,         // gv_windowed
    1.0f,         // gv_vsync
    1.0f,         // gv_specular
    1.0f,         // gv_shadows
    2.0f,         // gv_resolution
    1.0f,         // gv_clipping
    0.0f,         // gv_weather
    1.0f,         // gv_reversemode
    0.0f,         // gv_debug_skid_marks
    0.4f,         // gv_musicvolume
    1.0f,         // gv_worldspeed
    0.0f,         // gv_node_diagnostics
    1.0f,         // gv_show_intro
    900.0f,       // gv_num_actors
    650.0f,       // gv_num_vehicles
    0.0f,         // gv_debug_procedural_rock_system
    1.0f,         // gv_vehicle_shadows
    1.0f,         // gv_viewdistance
    0.0f,         // gv_use_ref_texture
    0.0f,         // gv_texture_lod
    0.0f,         // gv_ragdolls
    0.0f,         // gv_paused
    1.0f,         // gv_time_of_day_speed
    1.0f,         // gv_ragdoll_mass
    40.0f,        // gv_objectdistance
    50.0f,        // gv_vehicledistance
    0.0f,         // gv_vehicle_texture_lod
    0.0f,         // gv_debug_roads
    40000.0f,     // gv_victory_score
    0.0f,         // gv_civ_density
    0.0f,         // gv_traffic_density
    0.6f,         // gv_mastervolume
    1.0f,         // gv_effectsvolume
    1.0f,         // gv_show_network_status
    1.0f,         // gv_use_logfile
    0.0f,         // gv_debug_shadow_maps
    0.0f,         // gv_shadow_type
    1.0f,         // gv_render_scene
    0.0f,         // gv_log_net_traffic
    0.0f,         // gv_msaa_amount
    0.0f,         // gv_render_debuglines
    1.0f,         // gv_water_quality
    0.0f,         // gv_debug_cameras
    0.25f,        // gv_reflective_water_bump_amt
    2.0f,         // gv_water_reflection_amt
    -1.0f,        // gv_road_slope_scale_bias
    -0.00002f,    // gv_road_depth_bias
    4.0f,         // gv_blur_width
    0.45f,        // gv_highlight_threshold
    1.1f,         // gv_scene_blend
    1.3f,         // gv_glow_blend
    5.0f,         // gv_physics_iterations
    1.0f,         // gv_do_physics
    1.0f,         // gv_do_gangAI
    0.0f,         // gv_debug_openal
    16.0f,        // gv_num_openal_sources
    7.5f,         // gv_camera_blend_factor
    1.0f,         // gv_oculus_show_console_input
    1.0f,         // gv_terrain_quality
    0.0f,         // gv_debug_motion_blur
    0.5f,         // gv_motion_blur_amt
    0.0f,         // gv_shader_quality
    1.0f,         // gv_shadow_map_filtering
    1.0f,         // gv_texture_filtering
    0.0f,         // gv_load_default_options
    1.0f,         // gv_physics_damage_scale_factor
    0.0f,         // gv_use_low_default_options
    -1.0f,        // gv_force_city_render_technique
    -1.0f,        // gv_force_mesh_render_technique
    1.0f,         // gv_force_hlsl
    1.0f,         // gv_netgraph
    0.0f,         // gv_simulate_low_fps
    1.0f,         // gv_render_heat_blur
    0.0f,         // gv_insta_gib
    -1.0f,        // gv_lightmap_depth_bias
    2.0f,         // gv_basement_render_quality
    90.0f,        // gv_dynamic_grass_density
    1.0f,         // gv_ghost_client_mode
    160.0f,       // gv_dynamic_grass_distance
    0.0f,         // gv_disable_sounds
    0.0f,         // gv_force_physx_software
    0.01f,        // gv_animation_compression_ratio
    0.0f,         // gv_texture_quality
    0.0f,         // gv_do_bloom_star
    1.0f,         // gv_weapon_shader_quality
    1.0f,         // gv_actor_shader_quality
    1.0f,         // gv_instant_load_of_low_textures
    40000.0f,     // gv_projection_far_plane
    0.55f,        // gv_projection_near_plane
    6.0f,         // gv_dof_cutoff_value
    0.0f,         // gv_use_verbose_logging
    1.0f,         // gv_shadow_bias_scale
    0.0f,         // gv_draw_memory_graph
    10.0f,        // gv_dynamic_debris_per_tile
    90.0f,        // gv_tex_lod_cutoff
    0.0f,         // gv_friendly_fire
    1.0f,         // gv_sfxvolume
    0.0f,         // gv_diag_timing
    0.0f,         // gv_diag_controls
    20000.0f,     // gv_dead_body_timeout
    10000.0f,     // gv_respawn_delay
    800.0f,       // gv_screenwidth
    600.0f,       // gv_screenheight
    0.0f,         // gv_rendering_safe_mode
    2.0f,         // gv_o_tex_quality
    1.0f,         // gv_o_post_process
    1.0f,         // gv_o_water_quality
    2.0f,         // gv_o_terrain_quality
    0.0f,         // gv_o_fsaa
    2.0f,         // gv_o_shader_quality
    3800.0f,      // gv_o_view_dist
    0.0f,         // gv_o_god_ray_amt
    1.0f,         // gv_o_humans
    1.1f,         // gv_brightness
    1.0f,         // gv_contrast
    0.3f,         // gv_filmgrain
    1.5f,         // gv_saturation
    1.0f,         // gv_multithreaded_texture_cache
    0.0f,         // gv_ai_aggression
    25000.0f,     // gv_num_foliage_markers
    1.0f,         // gv_spawn_scenario
    0.0f,         // gv_force_low_quality
    1.0f,         // gv_high_quality_audio
    1.0f,         // gv_physics_model
    1.0f,         // gv_ragdoll_impulse_scale
    1.0f,         // gv_optimize_height_raycasts
    1.0f,         // gv_dof
    0.0f,         // gv_music_during_game
    0.75f,        // gv_voiceovervolume
    1.0f,         // gv_use_steam
    0.0f,         // gv_enable_map_editor
    0.0f,         // gv_force_stress_test
    0.0f,         // gv_debug_texture_cache
    1.0f,         // gv_randomize_ai
    1.0f,         // gv_anim_blending
    0.0f,         // gv_cursor_type
    1.0f,         // gv_render_tire_tracks
    0.0f,         // gv_high_quality_vehicle_shadows
    0.0f,         // gv_debug_ai_nav
    0.0f,         // gv_debug_grav_fields
    0.0f,         // gv_debug_entity_obb
    1.0f,         // gv_allow_alt_enter
    1.0f,         // gv_allow_alt_tab
    0.0f,         // gv_allow_win_and_sticky_keys
    1.0f,         // gv_blend_character_rotation
    720.0f,       // gv_max_character_rotation_per_second
    150.0f,       // gv_controlled_character_rotation_blend_time_ms
    45.0f,        // gv_max_character_rotation_per_frame
    60.0f,        // gv_fov
    100.0f,       // gv_gui_update_rate
    2048.0f,      // gv_near_shadow_size
    0.0f,         // gv_debug_reflection_refraction
    0.0f,         // gv_god_mode
    250.0f,       // gv_texture_cache_delay
    0.0f,         // gv_debug_virtual_texturing
    0.0f,         // gv_debug_lighting
    0.0f,         // gv_debug_triggers
    0.0f,         // gv_gui_verbosity
    0.02f,        // gv_foliage_percent_update_per_frame
    500.0f,       // gv_foliage_vb_update_rate_ms
    128.0f,       // gv_virtual_texture_tile_size
    100.0f,       // gv_virtual_texture_tessellation_cutoff
    0.0f,         // gv_virtual_texture_detail_level
    10.0f,        // gv_max_camera_move_speed
    1.0f,         // gv_camera_move_speed
    8.0f,         // gv_virtual_texture_update_limit
    0.0f,         // gv_perf_analysis
    0.0f,         // gv_debug_portals
    250.0f,       // gv_light_update_rate
    3.0f,         // gv_num_mouse_input_smooth_frames
    0.0f,         // gv_debug_vehicles
    0.0f,         // gv_debug_entity_bones
    0.0f,         // gv_debug_trajectory
    0.0f,         // gv_use_oculus_vr
    -1.0f,        // gv_audio_renderer_index
    1.5f,         // gv_oculus_scale
    1.0f,         // gv_oculus_show_logo
    0.0f,         // gv_debug_3d_gui
    5.0f,         // gv_oculus_3d_gui_scale
    0.0f,         // gv_fps_camera_style
    0.0f,         // gv_screenshot_format
    0.0f,         // gv_debug_decals
    0.0f,         // gv_debug_monsters
    1.0f,         // gv_muzzleflash_timescale
    0.0f,         // gv_simulated_render_lag_ms
    0.0f,         // gv_show_prototype_text
    0.0f,         // gv_debug_procedural_city
    1.0f,         // gv_32_bit_broadphase_physics
    1.0f,         // gv_enable_remote_physics_debugging
    0.0f,         // gv_ragdoll_vehicle_collision_disable
    0.0f,         // gv_debug_human_and_vehicle_nodes
    0.0f,         // gv_triangulation_algorithm
    0.0f,         // gv_enable_recoil
    350.0f,       // gv_foliage_physics_cutoff_dist
    10.0f,        // gv_physics_num_frametimes_to_average
    100.0f,       // gv_picking_data_update_rate
    250.0f,       // gv_soldier_aim_snap_cutoff_ms
    1000.0f,      // gv_procedural_map_seed
    350.0f,       // gv_vehicle_physics_cutoff_dist
    16.0f,        // gv_max_vehicles_physics_enabled
    1.0f,         // gv_vehicle_traffic_speed_scale
    0.0f,         // gv_debug_traffic_light_controllers
    0.0f,         // gv_x360_controller_index
    45.0f,        // gv_x360_controller_sensitivity
    25.0f,        // gv_traffic_num_civilians_requested
    30.0f,        // gv_traffic_num_vehicles_requested
    200.0f,       // gv_traffic_civilian_population_distance
    2000.0f,      // gv_traffic_vehicle_population_distance
    0.0f,         // gv_debug_dynamic_traffic
    80.0f,        // gv_character_physics_cutoff_dist
    0.0f,         // gv_use_oculus_vr_dk2
    0.0f,         // gv_oculus_force_direct_display_mode
    0.0f,         // gv_oculus_do_custom_distortion
    1.0f,         // gv_oculus_ipd_world_scale
    5000.0f,      // gv_max_server_ping_cutoff
    3.0f,         // gv_entity_blending_method
    1.0f,         // gv_entity_blending_time_method
    0.0f,         // gv_debug_server_client_positions
    100.0f,       // gv_client_entity_send_tick_rate
    2000.0f,      // gv_texture_cache_removal_time
    0.0f,         // gv_debug_steamavatar_creation
    0.0f,         // gv_death_punch
    1.0f,         // gv_render_interior_shadows
    10.0f,        // gv_worldtime_between_transition_sec
    0.5f,         // gv_worldtime_transition_speed
    0.5f,         // gv_skyambient_lerp
    0.0f,         // gv_zombie_mode
    1.0f,         // gv_ssao
    0.0f,         // gv_sphere_reflection_test
    0.0f,         // gv_log_steam_leaderboard
    0.0f,         // gv_no_gui
    0.0f,         // gv_dev_mode
};

// Returns the index of the first name that matches regardless of case, so "GV_FOV" and "gv_fov"
// find the same row, and -1 for a null or unknown name. Each call compares names one by one until
// a match, so a miss costs kNumConsoleVariables string compares.
int FindConsoleVariable(const char* name)
{
    // A null name is reported as not found here, so it is never handed to strcasecmp.
    if (!name)
        return -1;
    // strcasecmp comes from the POSIX <strings.h>, and the first matching row ends the scan.
    for (int i = 0; i < kNumConsoleVariables; ++i)
        if (strcasecmp(g_ConsoleVariableNames[i], name) == 0)
            return i;
    // -1 is the not-found value that both ByIndex functions turn away through their range checks.
    return -1;
}

// An unknown or null name yields index -1, which GetConsoleVariableByIndex answers with
// kConsoleVariableMissing, so callers compare against that constant to notice a bad name.
float GetConsoleVariable(const char* name)
{
    return GetConsoleVariableByIndex(FindConsoleVariable(name));
}

bool SetConsoleVariable(const char* name, float value)
{
    // A null or unknown name gives -1, which SetConsoleVariableByIndex refuses silently, unlike a
    // NaN value, which it logs.
    return SetConsoleVariableByIndex(FindConsoleVariable(name), value);
}

// Reads the stored value as it is, with no clamping on read, so anything written straight into
// g_ConsoleVariableValues comes back unchanged.
float GetConsoleVariableByIndex(int index)
{
    // Both the -1 from a failed lookup and any index at or past the table's end land here.
    if (index < 0 || index >= kNumConsoleVariables)
        return kConsoleVariableMissing;
    return g_ConsoleVariableValues[index];
}

// A value that is not a number is refused (the variable keeps what it had);
// one beyond the variable's range is held to it. Either is logged.
bool SetConsoleVariableByIndex(int index, float value)
{
    // Refuses -1 from FindConsoleVariable and any index outside the table, returning false without
    // a log line.
    if (index < 0 || index >= kNumConsoleVariables)
        return false;
    // NaN is tested before clamping so that it is refused even for variables with no range row,
    // where ClampConsoleVariable would hand it back unchanged and it would be stored.
    if (std::isnan(value))
    {
        // The message names the variable and the value it keeps, since nothing is written on this
        // path.
        g_Console.Printf("CConsole::[%s: not a number; kept at %f]", g_ConsoleVariableNames[index],
                         static_cast<double>(g_ConsoleVariableValues[index]));
        return false;
    }
    // Example: gv_x360_controller_index set to 7 clamps to 3, gv_screenwidth set to -5 clamps to
    // -1, and gv_fov has no range row, so it keeps any value, infinity included.
    const float clamped = ClampConsoleVariable(index, value);
    // This is an exact float comparison: a value already in range comes back identical, so only a
    // value the clamp really changed is logged.
    if (clamped != value)
        g_Console.Printf("CConsole::[%s: %g is beyond its range; set to %g]", g_ConsoleVariableNames[index],
                         static_cast<double>(value), static_cast<double>(clamped));
    // The clamped value is stored and true returned, so the return value alone does not show that
    // the requested value was altered; only the log line above does.
    g_ConsoleVariableValues[index] = clamped;
    return true;
}

namespace
{
    // A row is keyed by the variable's name rather than its index, so the rows need not follow the
    // names array's order; a variable with no row is unbounded.
    struct VariableRange
    {
        // Compared case-insensitively with the entry in g_ConsoleVariableNames; a row whose name
        // matches no variable is never applied.
        const char* name;
        // Inclusive lower bound, and also what a NaN maps to when ClampConsoleVariable is called
        // directly.
        float       lowest;    // below 0 where the variable's users read that as "automatic"
        // Inclusive upper bound: a value equal to it is stored unchanged and not logged.
        float       highest;
    };

    // Shared by every distance row and by gv_near_shadow_size, so changing it moves all of those
    // limits together.
    const float kMaxWorldDistance = 100000.0f;     // twice the terrain's width
    // Shared upper bound for several count rows, such as gv_num_actors and gv_num_vehicles, whose
    // defaults of 900 and 650 lie below it.
    const float kMaxCount         = 1024.0f;       // the entity table's slots
    // 3600000 ms is 60 minutes times 60 seconds times 1000 ms.
    const float kMaxPeriodMs      = 3600000.0f;    // an hour
    // Floats just under 2^31 = 2147483648 are 128 apart, so the largest one below it is 2147483648
    // - 128 = 2147483520. With the range -kMaxSeed to kMaxSeed, a clamped seed therefore stays
    // within the values a 32-bit int can hold.
    const float kMaxSeed          = 2147483520.0f; // the largest float below 2^31

    // The variables that size, count or index something (counts, distances,
    // sizes, sleeps, periods, seeds, indices), and what they may hold.
    const VariableRange kVariableRanges[] = {
        // counts
        { "gv_physics_num_frametimes_to_average", -1.0f, 1000.0f },     // frames in the step's average
        { "gv_num_actors",                        0.0f, kMaxCount },
        { "gv_num_vehicles",                      0.0f, kMaxCount },
        { "gv_physics_iterations",                0.0f, 1000.0f },
        { "gv_num_openal_sources",                0.0f, 256.0f },
        { "gv_dynamic_debris_per_tile",           0.0f, kMaxCount },
        { "gv_num_foliage_markers",               0.0f, 1000000.0f },
        { "gv_num_mouse_input_smooth_frames",     0.0f, 64.0f },
        { "gv_max_vehicles_physics_enabled",      0.0f, kMaxCount },
        { "gv_traffic_num_civilians_requested",   0.0f, kMaxCount },
        { "gv_traffic_num_vehicles_requested",    0.0f, kMaxCount },
        { "gv_victory_score",                     0.0f, 100000000.0f },
        { "gv_virtual_texture_update_limit",      0.0f, 4096.0f },
        { "gv_msaa_amount",                       0.0f, 16.0f },
        // distances
        { "gv_viewdistance",                      0.0f, kMaxWorldDistance },
        { "gv_objectdistance",                    0.0f, kMaxWorldDistance },
        { "gv_vehicledistance",                   0.0f, kMaxWorldDistance },
        { "gv_dynamic_grass_distance",            0.0f, kMaxWorldDistance },
        { "gv_projection_far_plane",              1.0f, 1000000.0f },
        { "gv_projection_near_plane",             0.001f, 1000.0f },
        { "gv_foliage_physics_cutoff_dist",       0.0f, kMaxWorldDistance },
        { "gv_vehicle_physics_cutoff_dist",       0.0f, kMaxWorldDistance },
        { "gv_character_physics_cutoff_dist",     0.0f, kMaxWorldDistance },
        { "gv_traffic_civilian_population_distance", 0.0f, kMaxWorldDistance },
        { "gv_traffic_vehicle_population_distance",  0.0f, kMaxWorldDistance },
        // sizes and densities
        { "gv_screenwidth",                       -1.0f, 16384.0f },    // a display mode's size
        { "gv_screenheight",                      -1.0f, 16384.0f },
        { "gv_blur_width",                        0.0f, 64.0f },
        { "gv_near_shadow_size",                  0.0f, kMaxWorldDistance },
        { "gv_virtual_texture_tile_size",         1.0f, 4096.0f },
        { "gv_dynamic_grass_density",             0.0f, 1000.0f },
        { "gv_civ_density",                       0.0f, 100.0f },
        { "gv_traffic_density",                   0.0f, 100.0f },
        { "gv_foliage_percent_update_per_frame",  0.0f, 100.0f },
        { "gv_worldspeed",                        0.0f, 100.0f },       // scales the physics step
        // sleeps, periods and times
        { "gv_simulated_render_lag_ms",           0.0f, 1000.0f },      // slept every frame
        { "gv_dead_body_timeout",                 0.0f, kMaxPeriodMs },
        { "gv_respawn_delay",                     0.0f, kMaxPeriodMs },
        { "gv_gui_update_rate",                   0.0f, 60000.0f },
        { "gv_texture_cache_delay",               0.0f, 60000.0f },
        { "gv_foliage_vb_update_rate_ms",         0.0f, 60000.0f },
        { "gv_light_update_rate",                 0.0f, 60000.0f },
        { "gv_picking_data_update_rate",          0.0f, 60000.0f },
        { "gv_soldier_aim_snap_cutoff_ms",        0.0f, 60000.0f },
        { "gv_max_server_ping_cutoff",            0.0f, 60000.0f },
        { "gv_client_entity_send_tick_rate",      0.0f, 60000.0f },
        { "gv_texture_cache_removal_time",        0.0f, kMaxPeriodMs },
        { "gv_worldtime_between_transition_sec",  0.0f, 86400.0f },
        // seeds
        { "gv_procedural_map_seed",               -kMaxSeed, kMaxSeed },
        // indices
        { "gv_audio_renderer_index",              -1.0f, 65535.0f },    // a renderer's number
        { "gv_x360_controller_index",             -1.0f, 3.0f },        // one of four pads
        { "gv_texture_lod",                        0.0f, 16.0f },       // a texture's first level
        { "gv_vehicle_texture_lod",                0.0f, 16.0f },
        { "gv_triangulation_algorithm",            0.0f, 2.0f },        // ear clipping, monotone, minimum weight
        { "gv_entity_blending_method",             0.0f, 3.0f },        // one of the four blending methods
        { "gv_screenshot_format",                  0.0f, 16.0f },
        { "gv_spawn_scenario",                     0.0f, 16.0f },
        { "gv_cursor_type",                        0.0f, 16.0f },
        { "gv_shadow_map_filtering",               0.0f, 16.0f },
    };

    // Scans the range table by name, case-insensitively, and returns the first matching row or
    // null. The pointer refers to the static table, so it stays valid for the program's life.
    // index must already be checked, since it indexes g_ConsoleVariableNames without a guard.
    const VariableRange* FindRange(int index)
    {
        for (const VariableRange& range : kVariableRanges)
            if (strcasecmp(range.name, g_ConsoleVariableNames[index]) == 0)
                return &range;
        // Null means the variable has no range, and ClampConsoleVariable then passes its value
        // through unchanged.
        return nullptr;
    }
}

// Returns the value held to the variable's range, or the value unchanged when the index is outside
// the table or the variable has no range row. Each call repeats the name lookup, so every clamp
// costs a scan of the range table.
float ClampConsoleVariable(int index, float value)
{
    // An out-of-table index is returned unchanged rather than reported; SetConsoleVariableByIndex
    // already refuses such indices before calling.
    if (index < 0 || index >= kNumConsoleVariables)
        return value;
    const VariableRange* range = FindRange(index);
    // Variables absent from kVariableRanges, such as gv_fov or gv_brightness, are not bounded at
    // all.
    if (range == nullptr)
        return value;
    // NaN must be caught explicitly, because every comparison with NaN is false, so it would pass
    // both bound tests and come back as NaN. Mapping it to lowest gives direct callers a number in
    // range, while SetConsoleVariableByIndex never reaches this with NaN. -infinity also falls to
    // lowest here.
    if (std::isnan(value) || value < range->lowest)
        return range->lowest;
    // +infinity becomes highest here; for example, gv_msaa_amount set to 32 yields 16, and 8 comes
    // back as 8.
    return value > range->highest ? range->highest : value;
}

// Forwards to CheckedFloatToInt, so every console variable converted to an int through this
// function goes through that one routine.
int ConsoleVariableToInt(float value)
{
    return CheckedFloatToInt(value);
}
