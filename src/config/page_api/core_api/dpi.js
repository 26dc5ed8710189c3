// Namespace dpi: sizes and positions, logical or physical, and the wrappers that send either.

const SIZE_MEMBERS = ['width', 'height'];
const POSITION_MEMBERS = ['x', 'y'];

// A size or position of one type ("Logical" or "Physical"): made from its two numbers, from an
// object holding them, or from an object holding them under the type's name. `convert` names
// the member that gives the value in the other type; `other` gives that class (defined later)
// and `scale` turns each number.
function dpiClass(name, type, [first, second], convert, other, scale) {
  return {
    [name]: class extends Serialisable {
      constructor(...args) {
        super();
        this.type = type;
        if (args.length === 1) {
          const source = type in args[0] ? args[0][type] : args[0];
          this[first] = source[first];
          this[second] = source[second];
        } else {
          this[first] = args[0];
          this[second] = args[1];
        }
      }

      [convert](scaleFactor) {
        const Other = other();
        return new Other(scale(this[first], scaleFactor), scale(this[second], scaleFactor));
      }

      [SERIALIZE_TO_IPC_FN]() {
        return { [first]: this[first], [second]: this[second] };
      }
    },
  }[name];
}

const toPhysical = (value, scaleFactor) => value * scaleFactor;
const toLogical = (value, scaleFactor) => value / scaleFactor;

const LogicalSize = dpiClass('LogicalSize', 'Logical', SIZE_MEMBERS, 'toPhysical',
                             () => PhysicalSize, toPhysical);
const PhysicalSize = dpiClass('PhysicalSize', 'Physical', SIZE_MEMBERS, 'toLogical',
                              () => LogicalSize, toLogical);
const LogicalPosition = dpiClass('LogicalPosition', 'Logical', POSITION_MEMBERS, 'toPhysical',
                                 () => PhysicalPosition, toPhysical);
const PhysicalPosition = dpiClass('PhysicalPosition', 'Physical', POSITION_MEMBERS, 'toLogical',
                                  () => LogicalPosition, toLogical);

// A wrapper holds a value of either type in `member` and sends it under its type's name.
function dpiWrapper(name, member, [first, second], Logical, Physical) {
  return {
    [name]: class extends Serialisable {
      constructor(value) {
        super();
        this[member] = value;
      }

      toLogical(scaleFactor) {
        const value = this[member];
        return value instanceof Logical ? value : value.toLogical(scaleFactor);
      }

      toPhysical(scaleFactor) {
        const value = this[member];
        return value instanceof Physical ? value : value.toPhysical(scaleFactor);
      }

      [SERIALIZE_TO_IPC_FN]() {
        const value = this[member];
        return { [value.type]: { [first]: value[first], [second]: value[second] } };
      }
    },
  }[name];
}

const Size = dpiWrapper('Size', 'size', SIZE_MEMBERS, LogicalSize, PhysicalSize);
const Position = dpiWrapper('Position', 'position', POSITION_MEMBERS, LogicalPosition,
                            PhysicalPosition);

// A size or position as a wrapper: a wrapper unchanged, any other value wrapped.
function wrapped(Wrapper, value) {
  return value instanceof Wrapper ? value : new Wrapper(value);
}

api.dpi = namespace({ LogicalSize, PhysicalSize, LogicalPosition, PhysicalPosition, Size, Position });
