// Page configuration. The booth rewrites the skin line at every start from its "skin"
// setting; the skin names a folder below "lang_pol" holding skin.css.
var config = {};
config.Skin = "demo";
config.Language = "lang_pol";
