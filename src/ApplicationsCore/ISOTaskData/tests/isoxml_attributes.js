// Prints what the isoxml package reads from a TASKDATA.XML file: its
// warnings, then one line per top-level element with each ISO attribute by
// its ISO 11783-10 name (a reference as its XML id, a list of child elements
// as their attributes in brackets).
const fs = require('fs');
const { ISOXMLManager } = require('isoxml');

function attributes(entity) {
    return Object.entries(entity.attributes)
        .filter(([name]) => !name.startsWith('Proprietary'))
        .map(([name, value]) => name + '=' + text(value));
}

// A date as the local fields it was read as, whatever the zone the reader
// runs in.
function dateText(date) {
    const two = (n) => String(n).padStart(2, '0');
    return date.getFullYear() + '-' + two(date.getMonth() + 1) + '-' + two(date.getDate()) + 'T' +
        two(date.getHours()) + ':' + two(date.getMinutes()) + ':' + two(date.getSeconds());
}

function text(value) {
    if (value instanceof Date)
        return dateText(value);
    if (Array.isArray(value))
        return '[' + value.map((child) => attributes(child).join(' ')).join('; ') + ']';
    if (value !== null && typeof value === 'object' && 'xmlId' in value)
        return value.xmlId;
    return String(value);
}

const manager = new ISOXMLManager();
manager.parseISOXMLFile(fs.readFileSync(process.argv[2], 'latin1'), 'text/xml').then(() => {
    for (const warning of manager.getWarnings())
        console.log('W ' + warning);
    for (const [list, entities] of Object.entries(manager.rootElement.attributes)) {
        if (!Array.isArray(entities))
            continue;
        for (const entity of entities)
            console.log(list + ' ' + attributes(entity).join(' '));
    }
}).catch((e) => {
    console.log('E ' + e.message);
    process.exitCode = 1;
});
