/*
 * Reads the three bank manifests into plain description structs. Each public parser checks the
 * root through OpenRoot, then walks the children, reading attributes with Text, Number and Flag.
 * It stops at the first bad value or exceeded limit, logging one line through Refuse. Sound-bank
 * cues go through ParseCue and ParseCurve, and each accepted cue gains the default distance curve
 * if it lacks one. The out structs are filled as parsing proceeds, so after a false return they
 * may hold the part read so far.
 */
#include "platform/audio/SoundManifest.h"
#include "platform/system/Log.h"

#include <tinyxml.h>

#include <cmath>
#include <cstring>

namespace
{
    // Parses the image as a document whose root element has the given name.
    const TiXmlElement* OpenRoot(TiXmlDocument* document, const void* image, size_t size, const char* rootName,
                                 const char* what)
    {
        // Null, empty and oversized images are refused before any copy is made.
        if (!image || size == 0 || size > audio::kMaxManifestBytes)
        {
            sys::LogError("Audio::[%s refused: empty or larger than the limit]", what);
            return nullptr;
        }
        // The image need not be terminated; copying into a string supplies the terminator TinyXML
        // needs.
        std::string text(static_cast<const char*>(image), size);
        document->Parse(text.c_str());
        if (document->Error())
        {
            sys::LogError("Audio::[%s refused: %s (line %d)]", what, document->ErrorDesc(), document->ErrorRow());
            return nullptr;
        }
        const TiXmlElement* root = document->RootElement();
        // Root names are compared exactly, so case matters.
        if (!root || strcmp(root->Value(), rootName) != 0)
        {
            sys::LogError("Audio::[%s refused: the root element is not %s]", what, rootName);
            return nullptr;
        }
        return root;
    }

    std::string Text(const TiXmlElement* element, const char* name, const char* fallback = "")
    {
        const char* value = element->Attribute(name);
        // Only a missing attribute takes the fallback; one that is present but empty stays empty.
        return value ? value : fallback;
    }

    // A number attribute; a missing one keeps the fallback, a malformed or
    // non-finite one is refused.
    bool Number(const TiXmlElement* element, const char* name, float* value)
    {
        const char* text = element->Attribute(name);
        if (!text)
            return true;
        char* end = nullptr;
        // The whole text must convert. "1.5" passes, while "1.5x", "", "inf" and "nan" are
        // refused.
        float parsed = strtof(text, &end);
        if (end == text || *end != '\0' || !std::isfinite(parsed))
            return false;
        *value = parsed;
        return true;
    }

    bool Flag(const TiXmlElement* element, const char* name)
    {
        std::string value = Text(element, name, "0");
        // A missing flag reads as "0". Only "1" and "true" count as set, so "TRUE" and "yes" are
        // false.
        return value == "1" || value == "true";
    }

    bool Refuse(const char* what, const char* reason, const char* name)
    {
        sys::LogError("Audio::[%s refused: %s '%s']", what, reason, name);
        // It always returns false so callers can return its result directly.
        return false;
    }

    bool ParseCurve(const TiXmlElement* element, const char* what, audio::CurveDesc* curve)
    {
        curve->variable = Text(element, "variable");
        std::string parameter = Text(element, "parameter", "Volume");
        if (curve->variable.empty())
            return Refuse(what, "a curve names no variable", "");
        if (parameter != "Volume" && parameter != "Pitch")
            return Refuse(what, "unknown curve parameter", parameter.c_str());
        // Only "Volume" and "Pitch" are accepted, case-sensitively. A missing parameter means
        // Volume.
        curve->parameter = parameter == "Pitch" ? audio::kCurvePitch : audio::kCurveVolume;
        for (const TiXmlElement* point = element->FirstChildElement("Point"); point;
             point = point->NextSiblingElement("Point"))
        {
            audio::CurvePoint p = { 0.0f, 0.0f };
            // The limit is checked before the point is read, so the 17th point refuses the file.
            if (curve->points.size() >= audio::kMaxCurvePoints)
                return Refuse(what, "too many points in the curve over", curve->variable.c_str());
            if (!Number(point, "x", &p.x) || !Number(point, "y", &p.y))
                return Refuse(what, "a malformed point in the curve over", curve->variable.c_str());
            // x must not decrease; equal x values are allowed.
            if (!curve->points.empty() && p.x < curve->points.back().x)
                return Refuse(what, "points out of order in the curve over", curve->variable.c_str());
            curve->points.push_back(p);
        }
        if (curve->points.empty())
            return Refuse(what, "no points in the curve over", curve->variable.c_str());
        return true;
    }

    bool ParseCue(const TiXmlElement* element, const char* what, audio::CueDesc* cue)
    {
        cue->name = Text(element, "name");
        // Missing volume and pitch keep 1. A volume of 0 is allowed, but the pitch must be
        // positive.
        cue->category = Text(element, "category", "Default");
        cue->loop = Flag(element, "loop");
        if (cue->name.empty())
            return Refuse(what, "a cue without a name", "");
        if (!Number(element, "volume", &cue->volume) || !Number(element, "pitch", &cue->pitch) ||
            cue->volume < 0.0f || cue->pitch <= 0.0f)
            return Refuse(what, "a malformed volume or pitch in cue", cue->name.c_str());
        // Child elements other than Variation and Curve are skipped.
        for (const TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement())
        {
            if (strcmp(child->Value(), "Variation") == 0)
            {
                audio::VariationDesc variation;
                variation.bank = Text(child, "bank");
                variation.wave = Text(child, "wave");
                // A missing weight keeps 1 and must stay positive. The bank may be empty, but the
                // wave may not.
                if (cue->variations.size() >= audio::kMaxVariations || variation.wave.empty() ||
                    !Number(child, "weight", &variation.weight) || variation.weight <= 0.0f)
                    return Refuse(what, "a bad variation in cue", cue->name.c_str());
                cue->variations.push_back(variation);
            }
            else if (strcmp(child->Value(), "Curve") == 0)
            {
                audio::CurveDesc curve;
                if (cue->curves.size() >= audio::kMaxCurves)
                    return Refuse(what, "too many curves in cue", cue->name.c_str());
                // ParseCurve has already logged its reason, so false is passed up without a second
                // line.
                if (!ParseCurve(child, what, &curve))
                    return false;
                cue->curves.push_back(curve);
            }
        }
        if (cue->variations.empty())
            return Refuse(what, "no variation in cue", cue->name.c_str());
        return true;
    }

    void AddDefaultDistanceCurve(audio::CueDesc* cue)
    {
        // Only a volume curve over "Distance" suppresses the default; a pitch curve over it does
        // not.
        for (const audio::CurveDesc& curve : cue->curves)
            if (curve.variable == "Distance" && curve.parameter == audio::kCurveVolume)
                return;
        audio::CurveDesc curve;
        curve.variable = "Distance";
        curve.parameter = audio::kCurveVolume;
        // With a range of 1200, a distance of 300 gives 0.75, and 1200 or more gives 0.
        curve.points = { { 0.0f, 1.0f }, { audio::kDefaultDistanceRange, 0.0f } };
        cue->curves.push_back(curve);
    }
}

float audio::CurveDesc::Evaluate(float x) const
{
    // An empty curve gives 1, a neutral factor.
    if (points.empty())
        return 1.0f;
    if (x <= points.front().x)
        return points.front().y;
    for (size_t i = 1; i < points.size(); ++i)
    {
        const CurvePoint& a = points[i - 1];
        const CurvePoint& b = points[i];
        // With points (0, 0.5) and (6000, 2), x = 3000 gives 0.5 + 1.5 * 3000 / 6000 = 1.25. Below
        // 0 the curve returns 0.5, and above 6000 it returns 2.
        if (x <= b.x)
            return b.x > a.x ? a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x) : b.y;
    }
    return points.back().y;
}

bool audio::ParseGlobalSettings(const void* image, size_t size, const char* what, GlobalSettingsDesc* out)
{
    TiXmlDocument document;
    const TiXmlElement* root = OpenRoot(&document, image, size, "GlobalSettings", what);
    if (!root)
        return false;
    for (const TiXmlElement* child = root->FirstChildElement(); child; child = child->NextSiblingElement())
    {
        if (strcmp(child->Value(), "Category") == 0)
        {
            CategoryDesc category;
            category.name = Text(child, "name");
            if (category.name.empty() || out->categories.size() >= kMaxCategories ||
                !Number(child, "volume", &category.volume) || category.volume < 0.0f)
                return Refuse(what, "a bad category", category.name.c_str());
            out->categories.push_back(category);
        }
        else if (strcmp(child->Value(), "Variable") == 0)
        {
            VariableDesc variable;
            variable.name = Text(child, "name");
            // Only a scope of exactly "global" makes the variable global; anything else, or none,
            // means per-cue.
            variable.global = Text(child, "scope", "cue") == "global";
            // Missing bounds stay at plus or minus 1e30. The value is not checked against the
            // range.
            if (variable.name.empty() || out->variables.size() >= kMaxVariables ||
                !Number(child, "value", &variable.value) || !Number(child, "min", &variable.minimum) ||
                !Number(child, "max", &variable.maximum) || variable.minimum > variable.maximum)
                return Refuse(what, "a bad variable", variable.name.c_str());
            out->variables.push_back(variable);
        }
    }
    return true;
}

bool audio::ParseWaveBank(const void* image, size_t size, const char* what, WaveBankDesc* out)
{
    TiXmlDocument document;
    const TiXmlElement* root = OpenRoot(&document, image, size, "WaveBank", what);
    if (!root)
        return false;
    out->name = Text(root, "name");
    out->streaming = Flag(root, "streaming");
    if (out->name.empty())
        return Refuse(what, "the wave bank has no name", "");
    // Only Wave children are read; other elements are skipped.
    for (const TiXmlElement* child = root->FirstChildElement("Wave"); child; child = child->NextSiblingElement("Wave"))
    {
        WaveDesc wave;
        wave.name = Text(child, "name");
        wave.file = Text(child, "file");
        if (wave.name.empty() || wave.file.empty() || out->waves.size() >= kMaxWaves)
            return Refuse(what, "a bad wave", wave.name.c_str());
        out->waves.push_back(wave);
    }
    return true;
}

bool audio::ParseSoundBank(const void* image, size_t size, const char* what, SoundBankDesc* out)
{
    TiXmlDocument document;
    const TiXmlElement* root = OpenRoot(&document, image, size, "SoundBank", what);
    if (!root)
        return false;
    // Unlike a wave bank, a sound bank may have an empty name.
    out->name = Text(root, "name");
    for (const TiXmlElement* child = root->FirstChildElement("Cue"); child; child = child->NextSiblingElement("Cue"))
    {
        CueDesc cue;
        // The log names the first cue past the limit.
        if (out->cues.size() >= kMaxCues)
            return Refuse(what, "too many cues, at", Text(child, "name").c_str());
        if (!ParseCue(child, what, &cue))
            return false;
        // The default curve is added after ParseCue's kMaxCurves check, so a cue may end with one
        // curve more than the limit.
        AddDefaultDistanceCurve(&cue);
        out->cues.push_back(cue);
    }
    return true;
}
