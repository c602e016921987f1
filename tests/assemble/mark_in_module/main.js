module.exports = "@SCRIPT_HASH@";
